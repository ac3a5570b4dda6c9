// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of text turned into positioned glyphs with HarfBuzz: horizontal lines left to right,
// vertical lines top to bottom with the font's vertical glyph forms (features vert and vrt2),
// so long vowel marks, wave dashes, brackets, commas, full stops and small kana stand as
// vertical writing wants them; half-width katakana stand there in their full-width forms.
#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tebo::prn {

// The installed family for a stored face name (cp932): the mapped Japanese face for the old
// names ("@ＭＳ 明朝" → IPAMincho), else the name itself without its "@".
QString installedFamily(std::string_view faceCp932);

// Glyphs of one line, placed for a painter whose y grows downwards. A horizontal line has the
// bottom-left corner of its text box at (0, 0); a vertical line has the top-left corner of its
// column there and runs down the y axis.
struct ShapedLine {
    QRawFont font;  // at the pixel size asked for
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double length = 0;  // along the line
};

class TextShaper {
  public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // size: the character height in the painter's units. Needs a QGuiApplication.
    ShapedLine shape(std::string_view faceCp932, const QString& text, double size, bool vertical);

  private:
    struct Face;
    ShapedLine shapeAnew(std::string_view faceCp932, const QString& text, double size,
                         bool vertical);
    Face& face(const QString& family);
    std::map<QString, std::unique_ptr<Face>> m_faces;
    std::map<std::string, QString> m_families;  // stored face name to installed family
    std::unordered_map<QString, ShapedLine> m_shaped;
};

}  // namespace tebo::prn
