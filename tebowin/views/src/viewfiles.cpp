// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/viewfiles.h"

#include <cstdio>
#include <vector>

#include "store/datafile.h"
#include "store/sort.h"
#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"

namespace tebo::views {

std::string groupFileName(int group) {
    char name[16];
    std::snprintf(name, sizeof name, "TEBO@S%02d.WRK", group);
    return name;
}

int removeStaleGroupFiles(const std::string& workDirectory) {
    return removeStaleFiles(workDirectory, [](std::string_view name) {
        for (int g = 0; g < kGroupCount; ++g)
            if (name == groupFileName(g)) return true;
        return false;
    });
}

std::optional<ViewFiles> ViewFiles::split(const std::string& dataPath,
                                          const std::string& workDirectory, Grouping grouping,
                                          std::string* error) {
    const FileRead data = readFile(dataPath);
    if (!data.ok() && !data.missing()) {
        if (error) *error = readFailureText(dataPath, data);
        return std::nullopt;
    }
    ViewFiles files(grouping);
    std::vector<FileSink> sinks;
    for (int g = 0; g < kGroupCount; ++g) {
        auto file = WorkFile::create(workDirectory, groupFileName(g), error);
        if (!file) return std::nullopt;
        sinks.emplace_back(file->fd());
        files.m_files[static_cast<size_t>(g)] = std::move(file);
    }
    const size_t n = std::min<size_t>(data.bytes.size() / store::kRecordSize, store::kMaxRecords);
    store::Record record;
    for (size_t i = 0; i < n; ++i) {
        const char* at = data.bytes.data() + i * store::kRecordSize;
        std::copy(at, at + store::kRecordSize, record.bytes.begin());
        sinks[static_cast<size_t>(groupOf(record, grouping))].write(at, store::kRecordSize);
    }
    for (int g = 0; g < kGroupCount; ++g) {
        FileSink& sink = sinks[static_cast<size_t>(g)];
        if (!sink.flush()) {
            if (error)
                *error = "ワークファイル「" + files.path(g) + "」に書き込めませんでした。" +
                         systemErrorText(sink.error());
            return std::nullopt;
        }
    }
    return files;
}

int16_t ViewFiles::count(int group) const { return store::CountRecords(path(group)); }

int ViewFiles::total() const {
    int sum = 0;
    for (int g = 0; g < kGroupCount; ++g) sum += count(g);
    return sum;
}

bool ViewFiles::writeBack(const std::string& dataPath, int sortKey, std::string* error) const {
    // The merge: every whole record of the groups, in group order.
    std::string joined;
    for (int g = 0; g < kGroupCount; ++g) {
        const FileRead part = readFile(path(g));
        if (!part.ok()) {
            if (error) *error = readFailureText(path(g), part);
            return false;
        }
        joined.append(part.bytes, 0, part.bytes.size() / store::kRecordSize * store::kRecordSize);
    }
    const size_t n = joined.size() / store::kRecordSize;
    if (n > static_cast<size_t>(store::kMaxRecords)) {
        if (error)
            *error = "データが " + std::to_string(n) +
                     " 件になり、一つのデータファイルに入りません（" +
                     std::to_string(store::kMaxRecords) + " 件まで）。";
        return false;
    }
    const int key = store::sortKeyDef(sortKey) ? sortKey : 0;
    const std::vector<int> order = store::sortOrder(joined.data(), static_cast<int>(n), key);
    // The replacement's new file is the merge file: the data file changes only once it holds
    // every record and is on the disk.
    return replaceFileAtomically(
        dataPath,
        [&](FileSink& sink) {
            for (const int i : order)
                if (!sink.write(joined.data() + static_cast<size_t>(i) * store::kRecordSize,
                                store::kRecordSize))
                    return false;
            return true;
        },
        error);
}

}  // namespace tebo::views
