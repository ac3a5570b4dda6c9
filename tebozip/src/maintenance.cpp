// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/maintenance.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"
#include "tebozip/lookupfile.h"

namespace tebo::zip {
namespace {

enum class Read { Done, Missing, Failed };

// The whole content of a file; Missing when it does not exist.
Read readWholeFile(const std::string& path, std::string* content, std::string* error) {
    FileRead read = readFile(path);
    if (read.missing()) return Read::Missing;
    if (!read.ok()) {
        if (error) *error = readFailureText(path, read);
        return Read::Failed;
    }
    *content = std::move(read.bytes);
    return Read::Done;
}

bool matches(const EntryRecord& r, std::string_view text) {
    if (text.empty() || text.size() > r.size()) return false;
    return memmem(r.data(), r.size(), text.data(), text.size()) != nullptr;
}

std::string lookupKey(std::string_view code, std::string_view address) {
    std::string key(code);
    key += '\0';
    key += address;
    return key;
}

}  // namespace

std::string maintenancePathFor(const std::string& dictionaryPath) {
    const size_t slash = dictionaryPath.rfind('/');
    if (slash == std::string::npos) return kMaintenanceFileName;
    return dictionaryPath.substr(0, slash + 1) + kMaintenanceFileName;
}

std::optional<Entries> readEntries(const std::string& path, std::string* error) {
    std::string content;
    switch (readWholeFile(path, &content, error)) {
        case Read::Missing:
            return Entries{};
        case Read::Failed:
            return std::nullopt;
        case Read::Done:
            break;
    }
    if (content.size() % kEntrySize != 0) {
        if (error)
            *error = "「" + path + "」の長さが " + std::to_string(kEntrySize) +
                     " バイトの記録の倍数ではありません。壊れているか、別の形式のファイルです。";
        return std::nullopt;
    }
    Entries entries(content.size() / kEntrySize);
    if (!entries.empty()) std::memcpy(entries.data(), content.data(), content.size());
    return entries;
}

bool writeEntries(const std::string& path, const Entries& entries, std::string* error) {
    return replaceFileAtomically(
        path,
        [&](FileSink& sink) { return sink.write(entries.data(), entries.size() * kEntrySize); },
        error);
}

bool appendEntries(const std::string& path, const Entries& more, bool replace, std::string* error) {
    Entries all;
    if (!replace) {
        auto old = readEntries(path, error);
        if (!old) return false;
        all = std::move(*old);
    }
    all.insert(all.end(), more.begin(), more.end());
    return writeEntries(path, all, error);
}

bool writeEntryAt(const std::string& path, int index, const EntryRecord& entry,
                  std::string* error) {
    const auto entries = readEntries(path, error);
    if (!entries) return false;
    if (index < 0 || static_cast<size_t>(index) >= entries->size()) {
        if (error)
            *error = "「" + path + "」に " + std::to_string(index) + " 番の記録はありません。";
        return false;
    }
    const OpenedFile file = openExistingFile(path, O_RDWR);
    if (!file.ok()) {
        if (error) *error = fileError(path, "開く", file.error);
        return false;
    }
    const bool ok =
        writeAt(file.file, entry.data(), entry.size(), static_cast<uint64_t>(index) * kEntrySize);
    const int err = errno;
    FILECLOSE(file.file);
    if (!ok && error) *error = fileError(path, "書く", err);
    return ok;
}

bool deleteEntries(const std::string& path, const std::vector<int>& indexes, std::string* error) {
    auto entries = readEntries(path, error);
    if (!entries) return false;
    std::vector<bool> gone(entries->size(), false);
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < gone.size()) gone[static_cast<size_t>(i)] = true;
    Entries kept;
    kept.reserve(entries->size());
    for (size_t i = 0; i < entries->size(); ++i)
        if (!gone[i]) kept.push_back((*entries)[i]);
    return writeEntries(path, kept, error);
}

int findEntry(const Entries& entries, std::string_view text, int current, Direction direction) {
    const int n = static_cast<int>(entries.size());
    if (direction == Direction::Down) {
        for (int i = std::max(0, current + 1); i < n; ++i)
            if (matches(entries[static_cast<size_t>(i)], text)) return i;
    } else {
        for (int i = std::min(current, n) - 1; i >= 0; --i)
            if (matches(entries[static_cast<size_t>(i)], text)) return i;
    }
    return -1;
}

std::vector<int> findAllEntries(const Entries& entries, std::string_view text, int current,
                                Direction direction) {
    std::vector<int> hits;
    for (int i = findEntry(entries, text, current, direction); i >= 0;
         i = findEntry(entries, text, i, direction))
        hits.push_back(i);
    return hits;
}

Direction defaultDirection(int current, int count) {
    return current <= count / 2 ? Direction::Down : Direction::Up;
}

bool writeTextFile(const std::string& textPath, const Entries& entries, TextForm form,
                   bool overwrite, std::string* error) {
    std::string old;
    if (!overwrite && readWholeFile(textPath, &old, error) == Read::Failed) return false;
    return replaceFileAtomically(
        textPath,
        [&](FileSink& sink) {
            if (!sink.write(old.data(), old.size())) return false;
            for (const EntryRecord& r : entries) {
                const std::string line = textLine(r, form);
                if (!sink.write(line.data(), line.size())) return false;
            }
            return true;
        },
        error);
}

std::optional<Entries> readTextFile(const std::string& textPath, TextForm form,
                                    std::string* error) {
    std::string content;
    const Read read = readWholeFile(textPath, &content, error);
    if (read == Read::Failed) return std::nullopt;
    if (read == Read::Missing) {
        if (error) *error = fileError(textPath, "開く", ENOENT);
        return std::nullopt;
    }
    Entries entries;
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        const std::string_view line(content.data() + at, std::min(end - at, kTextLineMax));
        EntryRecord r;
        if (readTextLine(line, form, &r)) entries.push_back(r);
        at = end + 1;
    }
    return entries;
}

bool exportLookupDictionary(const std::string& dictionaryPath, const Entries& entries,
                            std::string* error) {
    // The use counts the lookup has gathered in the old dictionary.
    std::unordered_map<std::string, uint16_t> counts;
    std::string old;
    if (readWholeFile(dictionaryPath, &old, nullptr) == Read::Done && isLookupHeader(old)) {
        LookupRecord r;
        for (size_t at = kLookupRecordSize; at + kLookupRecordSize <= old.size();
             at += kLookupRecordSize) {
            std::memcpy(r.data(), old.data() + at, r.size());
            counts.emplace(lookupKey(lookupCode(r), lookupAddress(r)), useCount(r));
        }
    }
    size_t next = 0;
    return writeLookupDictionary(
        dictionaryPath,
        [&](LookupRecord& r, std::string*) {
            if (next >= entries.size()) return false;
            const EntryRecord& e = entries[next++];
            const auto found = counts.find(lookupKey(entryCode(e), entryAddress(e)));
            const uint16_t count = found != counts.end()
                                       ? found->second
                                       : std::min<uint16_t>(entryReferences(e), kUseCountMax);
            r = lookupEntry(entryCode(e), entryAddress(e), count);
            return true;
        },
        error);
}

TakeOver takeOverOldFile(const std::string& dictionaryPath, const std::string& maintenancePath,
                         std::string* error) {
    // Only a file that is surely missing is made; one that cannot be opened is kept.
    const FileSize present = fileSize(maintenancePath);
    if (present.ok()) return TakeOver::Nothing;
    if (present.status != ReadStatus::Missing) {
        if (error) *error = fileError(maintenancePath, "開く", present.error);
        return TakeOver::Failed;
    }
    std::string old;
    const Read read = readWholeFile(dictionaryPath, &old, error);
    if (read == Read::Missing) return TakeOver::Nothing;
    if (read == Read::Failed) return TakeOver::Failed;
    if (old.empty() || old.size() % kOldRecordSize != 0 || isLookupHeader(old))
        return TakeOver::Nothing;
    Entries entries;
    for (size_t at = 0; at < old.size(); at += kOldRecordSize)
        entries.push_back(entryFromOldRecord(old.data() + at));
    return writeEntries(maintenancePath, entries, error) ? TakeOver::TakenOver : TakeOver::Failed;
}

}  // namespace tebo::zip
