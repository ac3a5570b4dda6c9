// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing the stored filter lists.
#include "teboutil/controls/filefilter.h"

namespace tebo::controls {

std::vector<FileFilter> parseFilterList(const QString& list) {
    std::vector<FileFilter> filters;
    const QStringList parts = list.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter filter;
        filter.text = parts[i];
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern.isEmpty()) continue;
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
            filter.patterns << pattern;
        }
        // An empty pattern is where the old zero-separated list ended.
        if (filter.patterns.isEmpty()) break;
        filters.push_back(filter);
    }
    return filters;
}

QStringList dialogNameFilters(const std::vector<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& filter : filters)
        out << QStringLiteral("%1 (%2)").arg(filter.text, filter.patterns.join(QLatin1Char(' ')));
    return out;
}

}  // namespace tebo::controls
