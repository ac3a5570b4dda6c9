// SPDX-License-Identifier: GPL-3.0-or-later
// The old message-box calls with their box-type flags, and the numbered strings each program
// carries. Both go through tebo::ui::messages(), so tests answer and read them.
#pragma once

#include <QString>

#include <map>
#include <optional>

#include "teboutil/ui/messages.h"

class QWidget;

namespace tebo::ui {

// Box types: one button set plus one icon.
enum BoxType : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
};
// The answers are tebo::ui::Answer (IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7).

// The buttons and icon of a box type. Bits beyond those (default button, modality) are
// ignored; a button set without an equivalent here (abort/retry/ignore) shows OK.
Buttons boxButtons(unsigned type);
Icon boxIcon(unsigned type);

// A program's numbered strings: messages, and the one-line help of each command under the
// command's number.
class StringTable {
  public:
    void add(int id, const QString& text) { m_strings[id] = text; }
    std::optional<QString> text(int id) const;
    void clear() { m_strings.clear(); }

  private:
    std::map<int, QString> m_strings;
};

// The running program's table, filled once at start.
StringTable& stringTable();

}  // namespace tebo::ui

// Beeps with the sound of the type's icon when it has one, shows the box, returns the answer.
int VIEWMESSAGEBOX(QWidget* owner, const QString& text, const QString& caption, unsigned type);
// The same with the program's string stringId; shows nothing and returns 0 when it is missing.
int LOADSTRINGTOMESSAGEBOX(QWidget* owner, const QString& caption, unsigned type, int stringId);
