// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a dialog's controls, and its transfer to and from the fixed-width cp932 fields
// of the records.
#pragma once

#include <QString>

#include <cstddef>

class QWidget;

namespace tebo::ui {

// The text a control shows or holds: line and text edits, combo boxes (their edit text or
// current item), labels, buttons and group boxes. Empty for other widgets.
QString controlText(const QWidget* control);
// Sets that text; false (nothing done) for a widget without text.
bool setControlText(QWidget* control, const QString& text);

// The message for a text that cannot be stored because a character has no cp932 form.
QString unusableCharacterMessage(const QString& badChar);

// GETDLGITEMBUFF's answer when the text has a character without a cp932 form.
constexpr int kNoCp932Form = -1;

}  // namespace tebo::ui

// Copies the control's text into a fixed-width field: exactly fieldSize bytes, padded with zero
// bytes, without a terminator when the text fills the field; a longer text is cut without
// splitting a double-byte character. A text the field already shows keeps the field's own
// bytes (a character with two codes is not re-encoded). Returns the number of text bytes in the
// field. When the text has a character without a cp932 form, the field is left unchanged, badChar
// (when given) receives that character and the result is tebo::ui::kNoCp932Form.
[[nodiscard]] int GETDLGITEMBUFF(const QWidget* control, char* field, size_t fieldSize,
                                 QString* badChar = nullptr);
// Sets the control's text from a fixed-width field: its bytes up to the first zero byte, at most
// fieldSize. Returns the number of bytes shown; 0 for a widget without text.
int SETDLGITEMBUFF(QWidget* control, const char* field, size_t fieldSize);
// Sets the program's string (tebo::ui::stringTable()) as the control's text when it is not
// empty; returns its length in cp932 bytes, 0 (control unchanged) when it is missing or empty.
int LOADSTRINGTODLGITEMTEXT(QWidget* control, int stringId);
// The version box lines of the running program: "%s  Version %s" (at most 80 bytes) and the
// copyright. Return the length shown, 0 (control unchanged) without version keys.
int SETVERSIONBOXTEXT(QWidget* control);
int SETCOPYRIGHTBOXTEXT(QWidget* control);
