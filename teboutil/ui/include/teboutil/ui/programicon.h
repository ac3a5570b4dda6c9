// SPDX-License-Identifier: GPL-3.0-or-later
// How a program of the suite names itself to the desktop: the window class its windows are
// grouped by (the StartupWMClass of its desktop entry), the desktop entry, and its icon, drawn
// once in desktop/icons/ for both the windows and the desktop's menus.
#pragma once

#include <QIcon>
#include <QString>

namespace tebo::ui {

// The icon of a program ("TEBOWIN", "TEBOPRN", "TEBOLAY", "TEBOZIP", "TEBOCLIP"); a null
// icon for a name the suite has no icon for.
QIcon programIcon(const QString& program);

// Call right after the application object is made: names the program (its window class on
// X11, "TEBOWIN"), its desktop entry (the app id on Wayland, "tebowin") and gives every window
// the program's icon, and the suite's font (fonts.h, useSuiteFont).
void identifyProgram(const QString& program);

}  // namespace tebo::ui
