// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the main window's commands: number, menu text and help line. The menu
// "IDR_MENUMAIN", the accelerators "IDR_ACCMAIN" and the status-line help are built from here,
// and so are the help lines of the views' own commands; what follows each command is in the
// follow-up table (base/followups.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tebo::frame {

struct CommandDef {
    int command;
    // Menu text with its mnemonic and, after a tab, the key shown in the menu (UTF-8);
    // nullptr for commands that no menu carries.
    const char* menuText;
    // The status-line help: the string-table text whose number is the command's (UTF-8).
    const char* help;
};

// Every command the main window knows, and the views' own, each number once.
std::span<const CommandDef> commandTable();
// The row of a command, nullptr for numbers the table does not hold.
const CommandDef* findCommand(int command);
// The help line of a command (empty when it has none).
std::string_view helpText(int command);

// One entry of a menu popup: a command, or a nested popup (command 0, title set).
struct MenuEntry {
    int command;
    const char* popupTitle;  // nullptr for a command entry
    std::span<const int> popupCommands;
};

struct MenuPopupDef {
    const char* title;  // "ファイル(&F)"
    std::span<const MenuEntry> entries;
};

// The menu "IDR_MENUMAIN": five popups in order.
std::span<const MenuPopupDef> mainMenu();

// The title of the popup of registered extension applications, and its placeholder text.
inline constexpr const char* kExtensionPopupTitle = "登録した外部アプリ(&A)";
inline constexpr const char* kExtensionPlaceholder = "(なし)";

struct Accelerator {
    const char* key;  // in the portable key-sequence form: "B", "Ctrl+B", "Shift+F6", "Down"
    int command;
};

// The accelerator table "IDR_ACCMAIN".
std::span<const Accelerator> mainAccelerators();

// The accelerators in use: the old table with the desktop's Delete, Ctrl+Q and Ctrl+Z beside
// it, and Ctrl+F (find) and Ctrl+N (a new card) unless oldControlKeys keeps their old
// meanings (switching the data file, the next reading).
std::vector<Accelerator> activeAccelerators(bool oldControlKeys);

// A menu item's text with the key hint after its tab as the accelerators in use have it: kept
// when that key runs the command, else the first key that does; without one, no hint.
std::string menuTextWith(std::string_view menuText, int command, std::span<const Accelerator> keys);

}  // namespace tebo::frame
