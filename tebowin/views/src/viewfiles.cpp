// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/viewfiles.h"

#include <fcntl.h>

#include <cerrno>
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
    // Each group's records gathered in memory, then written with one call: work files need
    // not reach the disk, so nothing waits for it.
    const size_t n = std::min<size_t>(data.bytes.size() / store::kRecordSize, store::kMaxRecords);
    std::vector<uint8_t> groupOfRecord(n);
    std::array<size_t, kGroupCount> sizes{};
    const int byteOffset = grouping == Grouping::Category ? store::field::kCategory.offset
                                                          : store::field::kReading.offset;
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<uint8_t>(data.bytes[i * store::kRecordSize + byteOffset]);
        const int g = grouping == Grouping::Category ? categoryGroup(b) : kanaGroup(b);
        groupOfRecord[i] = static_cast<uint8_t>(g);
        sizes[static_cast<size_t>(g)] += store::kRecordSize;
    }
    std::array<std::string, kGroupCount> groups;
    for (int g = 0; g < kGroupCount; ++g)
        groups[static_cast<size_t>(g)].reserve(sizes[static_cast<size_t>(g)]);
    for (size_t i = 0; i < n; ++i)
        groups[groupOfRecord[i]].append(data.bytes.data() + i * store::kRecordSize,
                                        store::kRecordSize);
    for (int g = 0; g < kGroupCount; ++g) {
        auto file = WorkFile::create(workDirectory, groupFileName(g), error);
        if (!file) return std::nullopt;
        const std::string& bytes = groups[static_cast<size_t>(g)];
        const int count = static_cast<int>(bytes.size() / store::kRecordSize);
        // A transfer moves at most 63 records (the old 16-bit byte count).
        constexpr int kChunk = 63;
        for (int at = 0; at < count; at += kChunk) {
            const auto want = static_cast<uint16_t>(std::min(kChunk, count - at));
            const Transfer t = writeRecords(file->fd(), bytes.data() + at * store::kRecordSize,
                                            store::kRecordSize, static_cast<uint16_t>(at), want);
            if (!t.complete(want)) {
                if (error)
                    *error = "ワークファイル「" + file->path() + "」に書き込めませんでした。" +
                             systemErrorText(t.error ? t.error : EIO);
                return std::nullopt;
            }
        }
        files.m_files[static_cast<size_t>(g)] = std::move(file);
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
    // The merge: every whole record of the groups, in group order, read into one block.
    std::string joined;
    for (int g = 0; g < kGroupCount; ++g) {
        const OpenedFile file = openExistingFile(path(g), O_RDONLY | O_CLOEXEC);
        const FileSize size = file.ok() ? fileSize(file.file) : FileSize{};
        const size_t bytes =
            static_cast<size_t>(size.bytes) / store::kRecordSize * store::kRecordSize;
        const size_t at = joined.size();
        if (file.ok() && size.ok()) joined.resize(at + bytes);
        errno = 0;
        const bool read =
            file.ok() && size.ok() && readLarge(file.file, joined.data() + at, bytes) == bytes;
        const int failure = !file.ok() ? file.error : errno ? errno : EIO;
        if (file.ok()) FILECLOSE(file.file);
        if (!read) {
            if (error)
                *error = "ワークファイル「" + path(g) + "」を読めませんでした。" +
                         systemErrorText(failure);
            return false;
        }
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
