// SPDX-License-Identifier: GPL-3.0-or-later
// The start of every program on a home: the directory made ready and an operation a kill left
// unfinished finished or undone, before the program reads or writes anything there.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace tebo::store {

// Creates the home when missing and finishes or undoes what its journal shows unfinished
// (recoverHome). A failure is told through the messages with the caption, as an error, and
// false is returned: the program must then not go on.
[[nodiscard]] bool prepareHomeAtStart(QWidget* owner, const std::string& home,
                                      const QString& caption);

}  // namespace tebo::store
