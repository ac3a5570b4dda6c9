// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/deletion.h"

#include <algorithm>

#include "teboutil/home.h"

namespace tebo::store {

const char* const kProtectedMessage = "このデータは保護されているので削除できません。";
const char* const kProtectedTitle = "データ削除";

std::string deletedStorePath(const std::string& home) { return joinPath(home, "TEBO@DEL.DAT"); }

bool isProtectedRecord(const std::string& path, int index) {
    Record r;
    return ReadRecord(path, index, r) && r.byte(offset::kState) == kStateProtected;
}

namespace {

// Marks the records at the given indexes for removal, then compacts the file once.
bool markAndCompact(const std::string& path, const std::vector<int>& indexes,
                    const CompactOptions& options, std::string* error) {
    const int16_t count = CountRecords(path);
    bool marked = false;
    for (int index : indexes) {
        Record r;
        if (index < 0 || index >= count || !ReadRecord(path, index, r)) continue;
        r.setByte(offset::kState, kStateMarkedForRemoval);
        if (!WriteRecord(path, index, r, error)) return false;
        marked = true;
    }
    return !marked || CompactFile(path, count, options, error);
}

}  // namespace

DeleteOutcome deleteRecord(const std::string& path, const std::string& storePath, int index,
                           int16_t& page, int16_t count, const CompactOptions& options) {
    DeleteOutcome out;
    Record r;
    if (!ReadRecord(path, index, r)) {
        out.message = "削除するデータを読めませんでした。";
        return out;
    }
    if (r.byte(offset::kState) == kStateProtected) {
        out.status = DeleteStatus::Protected;
        out.message = kProtectedMessage;
        return out;
    }
    if (!AppendRecord(storePath, r, &out.message)) return out;  // the record stays in its file
    r.setByte(offset::kState, kStateMarkedForRemoval);
    if (!WriteRecord(path, index, r, &out.message)) return out;
    if (index == count - 1) --page;
    if (!CompactFile(path, count, options, &out.message)) return out;
    out.status = DeleteStatus::Deleted;
    return out;
}

bool purgeDeleted(const std::string& storePath, const std::vector<int>& indexes,
                  std::string* error) {
    return markAndCompact(storePath, indexes, {}, error);
}

int restoreDeleted(const std::string& storePath, const std::vector<int>& indexes,
                   const std::string& dataPath, std::string* error) {
    std::vector<int> restored;
    for (int index : indexes) {
        if (std::find(restored.begin(), restored.end(), index) != restored.end()) continue;
        Record r;
        if (!ReadRecord(storePath, index, r)) continue;
        r.setByte(offset::kState, kStateNormal);
        std::string why;
        if (!AppendRecord(dataPath, r, &why)) {
            if (error && error->empty()) *error = why;
            continue;
        }
        restored.push_back(index);
    }
    std::string why;
    if (!markAndCompact(storePath, restored, {}, &why) && error && error->empty()) *error = why;
    return static_cast<int>(restored.size());
}

}  // namespace tebo::store
