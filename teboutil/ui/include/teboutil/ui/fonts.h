// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's fonts: the stored face names ("System", "FixedSys", "ＭＳ ゴシック", "ＭＳ 明朝",
// ...) mapped to installed Japanese faces, and the fonts of section "DialogEnv" of a settings file.
#pragma once

#include <QFont>
#include <QRect>

#include <string>

class QWidget;

namespace tebo::ui {

// Registers the installed equivalents of the stored face names with QFont::insertSubstitution.
// Runs once; later calls do nothing. The font helpers below call it themselves.
void registerFontSubstitutions();

// Makes the application's font, which menus, message boxes and every window without a font of
// its own use, the face that stands for "System" (an IPA P Gothic face when installed) in the
// application's size: its half-width kana and voiced marks join, where a fallback face can leave
// a gap before "ﾞ".
void useSuiteFont();

// The font in which dialogs are built: "DlgFonName" (default "System") in "DlgFonSize" points
// (default 8).
QFont dialogFont(const std::string& settingsFile);

// Converts a rectangle in dialog units (a quarter of the font's average character width, an
// eighth of its height) to pixels.
QRect dialogUnitsToPixels(const QFont& font, const QRect& dialogUnits);

// The height of an owner-drawn list item in the font: the height of "I" and two borders.
int listItemHeight(const QFont& font);

}  // namespace tebo::ui

// The fixed and the variable system font (Japanese faces, the application's size).
QFont CREATEFIXEDSYSFONT();
QFont CREATESYSTEMFONT();
// The control's font with the face "FixFonName" of the settings file and fixed pitch; the
// fixed system font when there is no control.
QFont CREATEDLGITEMFIXFONT(const QWidget* control, const std::string& settingsFile);
// The same with "VarFonName" and variable pitch; the system font when there is no control.
QFont CREATEDLGITEMVARFONT(const QWidget* control, const std::string& settingsFile);
// Converts dialog units (left, top, right, bottom) to pixels with the dialog's font.
QRect CONVDIALOGRECT(const QWidget* dialog, int left, int top, int right, int bottom);
// Owner-drawn list item heights: in the given font, in the fixed system font and in the system
// font (the settings file is not consulted for the last two).
int LBUTYSETITEMHEIGHT(const QFont& font);
int LBUTYSETITEMHEIGHTFIXFONT(const std::string& settingsFile);
int LBUTYSETITEMHEIGHTVARFONT(const std::string& settingsFile);
