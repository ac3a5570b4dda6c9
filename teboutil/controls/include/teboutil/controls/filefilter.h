// SPDX-License-Identifier: GPL-3.0-or-later
// File filters in the suite's stored form, "text|pattern|text|pattern|", as the choosers
// take them (patterns of one entry separated by ";", as "*.EXE;*.PIF").
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tebo::controls {

struct FileFilter {
    QString text;
    QStringList patterns;
    bool operator==(const FileFilter&) const = default;
};

// The entries of a filter list. An entry without a pattern (or a text with nothing after it)
// ends the list; empty patterns between ";" are dropped. "*.*" stands for every file, so it becomes
// "*" (names here need no dot to be files).
std::vector<FileFilter> parseFilterList(const QString& list);

// The entries in the form of the file dialog: "text (pattern pattern)".
QStringList dialogNameFilters(const std::vector<FileFilter>& filters);

}  // namespace tebo::controls
