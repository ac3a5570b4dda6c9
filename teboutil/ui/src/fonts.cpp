// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <mutex>

#include "teboutil/facenames.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"

namespace tebo::ui {
namespace {

QString fromCp932(const char* text) { return tebo::sjis::toQString(text); }

QFont faceFont(const QString& face, const QFont& base, bool fixedPitch) {
    QFont font = base;
    font.setFamilies({face});
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
    return font;
}

}  // namespace

void registerFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto& s : faceSubstitutions()) {
            QStringList installed;
            for (const char* face : s.installed) installed << QString::fromUtf8(face);
            QFont::insertSubstitutions(QString::fromUtf8(s.stored), installed);
        }
    });
}

void useSuiteFont() {
    registerFontSubstitutions();
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("System")});
    QApplication::setFont(font);
}

QFont dialogFont(const std::string& settingsFile) {
    registerFontSubstitutions();
    char face[65] = {};
    int size = GETPROFILEDLGFONT(face, sizeof face, settingsFile.c_str());
    if (size <= 0) size = 8;
    QFont font(fromCp932(face));
    font.setPointSize(size);
    return font;
}

QRect dialogUnitsToPixels(const QFont& font, const QRect& dialogUnits) {
    const QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded, as dialog units were defined.
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = (letters / 26 + 1) / 2;
    const int baseY = metrics.height();
    // Each edge is converted on its own, so that neighbouring controls stay flush.
    const int left = dialogUnits.x() * baseX / 4;
    const int top = dialogUnits.y() * baseY / 8;
    const int right = (dialogUnits.x() + dialogUnits.width()) * baseX / 4;
    const int bottom = (dialogUnits.y() + dialogUnits.height()) * baseY / 8;
    return QRect(left, top, right - left, bottom - top);
}

int listItemHeight(const QFont& font) {
    constexpr int kBorderHeight = 1;
    return QFontMetrics(font).size(Qt::TextSingleLine, "I").height() + 2 * kBorderHeight;
}

}  // namespace tebo::ui

QFont CREATEFIXEDSYSFONT() {
    tebo::ui::registerFontSubstitutions();
    return tebo::ui::faceFont("FixedSys", QApplication::font(), true);
}

QFont CREATESYSTEMFONT() {
    tebo::ui::registerFontSubstitutions();
    return tebo::ui::faceFont("System", QApplication::font(), false);
}

QFont CREATEDLGITEMFIXFONT(const QWidget* control, const std::string& settingsFile) {
    if (!control) return CREATEFIXEDSYSFONT();
    tebo::ui::registerFontSubstitutions();
    char face[65] = {};
    GETPROFILEFIXFONNAME(face, sizeof face, settingsFile.c_str());
    return tebo::ui::faceFont(tebo::ui::fromCp932(face), control->font(), true);
}

QFont CREATEDLGITEMVARFONT(const QWidget* control, const std::string& settingsFile) {
    if (!control) return CREATESYSTEMFONT();
    tebo::ui::registerFontSubstitutions();
    char face[65] = {};
    GETPROFILEVARFONNAME(face, sizeof face, settingsFile.c_str());
    return tebo::ui::faceFont(tebo::ui::fromCp932(face), control->font(), false);
}

QRect CONVDIALOGRECT(const QWidget* dialog, int left, int top, int right, int bottom) {
    const QFont font = dialog ? dialog->font() : QApplication::font();
    return tebo::ui::dialogUnitsToPixels(font, QRect(left, top, right - left, bottom - top));
}

int LBUTYSETITEMHEIGHT(const QFont& font) { return tebo::ui::listItemHeight(font); }

int LBUTYSETITEMHEIGHTFIXFONT(const std::string&) {
    return tebo::ui::listItemHeight(CREATEFIXEDSYSFONT());
}

int LBUTYSETITEMHEIGHTVARFONT(const std::string&) {
    return tebo::ui::listItemHeight(CREATESYSTEMFONT());
}
