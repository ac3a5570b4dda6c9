// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOZIP's import of the business list and its check of a data file, kept apart from the
// main dialog's other commands.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

namespace tebo::zip {

// Asks, then puts the business codes of the list at csvPath into the lookup dictionary (the
// business entries it held are replaced), with a progress box; tells what was done.
void importBusinessList(QWidget* owner, const std::string& dictionaryPath, const QString& csvPath);

}  // namespace tebo::zip
