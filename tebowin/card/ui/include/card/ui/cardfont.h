// SPDX-License-Identifier: GPL-3.0-or-later
// The card font built from the display settings, and the Japanese font families the settings
// dialog offers.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include <string>

#include "base/settings.h"

namespace tebo::card {

// The font of a face (cp932, as stored: "ＭＳ ゴシック" is mapped to an installed face) with
// characters size pixels high, fixed pitch. A size below 1 leaves the application's size.
QFont cardFont(const std::string& faceCp932, int size);
inline QFont cardFont(const base::DisplaySettings& d) { return cardFont(d.fontFace, d.fontSize); }

// A stored colour (red in the low byte) for drawing.
inline QColor toQColor(base::Rgb c) {
    return QColor(base::redOf(c), base::greenOf(c), base::blueOf(c));
}

enum class Pitch { Any, Fixed, Variable };

// Installed families that write Japanese, sorted, with the given pitch. A family counts as
// fixed pitch when its half-width letters all have one width, as the Japanese "monospace"
// faces have beside their double-width kana and kanji.
QStringList japaneseFamilies(Pitch pitch);

// True for an outline family, which the card font list marks.
bool isOutlineFamily(const QString& family);

// The choices of a font list: the families, the entry to select returned in selected. A stored
// face that no family begins with selects its installed stand-in ("ＭＳ 明朝" the IPA明朝 of
// the list) when it has one among the families, else it is put first (so it stays chosen until
// the user picks another).
QStringList fontChoices(const QStringList& families, const QString& stored, int* selected);

}  // namespace tebo::card
