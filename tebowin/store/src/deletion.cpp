// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/deletion.h"

#include <algorithm>
#include <optional>

#include "store/shownrecord.h"
#include "store/stamps.h"
#include "teboutil/atomicfile.h"
#include "teboutil/home.h"
#include "teboutil/journal.h"

namespace tebo::store {

const char* const kProtectedMessage = "このデータは保護されているので削除できません。";
const char* const kProtectedTitle = "データ削除";

std::string deletedStorePath(const std::string& home) { return joinPath(home, "TEBO@DEL.DAT"); }

bool isProtectedRecord(const std::string& path, int index) {
    Record r;
    return ReadRecord(path, index, r) && r.byte(offset::kState) == kStateProtected;
}

namespace {

std::string homeOf(const std::string& storePath) {
    const auto slash = storePath.rfind('/');
    return slash == std::string::npos ? "." : storePath.substr(0, slash);
}

}  // namespace

DeleteOutcome deleteRecord(const std::string& path, const std::string& storePath, int index,
                           int16_t& page, int16_t count, const CompactOptions& options,
                           const Record* expected) {
    DeleteOutcome out;
    if (!checkWritable(path, WriteKind::Replace, &out.message) ||
        !checkWritable(storePath, WriteKind::InPlace, &out.message))
        return out;
    auto journal = Journal::begin(homeOf(storePath), {"delete", path, {storePath}}, &out.message);
    if (!journal) return out;
    Record r;
    if (!ReadRecord(path, index, r)) {
        out.message = "削除するデータを読めませんでした。";
        journal->undo(&out.message);
        return out;
    }
    if (expected && r != *expected) {
        out.status = DeleteStatus::Changed;
        out.message = kShownRecordChangedMessage;
        journal->undo(&out.message);
        return out;
    }
    if (r.byte(offset::kState) == kStateProtected) {
        out.status = DeleteStatus::Protected;
        out.message = kProtectedMessage;
        journal->undo(&out.message);
        return out;
    }
    CompactOptions drop = options;
    drop.alsoDrop = {index};
    if (!AppendRecord(storePath, r, &out.message) || !journal->flushAppends(&out.message) ||
        !CompactFile(path, kMaxRecords, drop, &out.message)) {
        journal->undo(&out.message);
        return out;
    }
    (void)journal->finish();  // done: the journal of a finished delete undoes nothing
    if (index == count - 1) --page;
    out.status = DeleteStatus::Deleted;
    return out;
}

bool purgeDeleted(const std::string& storePath, const std::vector<int>& indexes,
                  std::string* error) {
    // One file, one atomic replace: a purge is done or not, whatever happens.
    if (!checkWritable(storePath, WriteKind::Replace, error)) return false;
    CompactOptions drop;
    drop.alsoDrop = indexes;
    return CompactFile(storePath, kMaxRecords, drop, error);
}

int restoreDeleted(const std::string& storePath, const std::vector<int>& indexes,
                   const std::string& dataPath, std::string* error) {
    std::string why;
    auto failed = [&](std::optional<Journal>& journal) {
        if (journal) journal->undo(&why);
        if (error) *error = why;
        return 0;
    };
    std::optional<Journal> none;
    if (!checkWritable(dataPath, WriteKind::InPlace, &why) ||
        !checkWritable(storePath, WriteKind::Replace, &why))
        return failed(none);
    auto journal = Journal::begin(homeOf(storePath), {"restore", storePath, {dataPath}}, &why);
    if (!journal) return failed(journal);
    const RecordCount held = recordCount(storePath);
    const RecordCount present = recordCount(dataPath);
    for (const RecordCount* n : {&held, &present})
        if (!n->ok) {
            why = n->error;
            return failed(journal);
        }
    std::vector<int> restored;
    for (int index : indexes)
        if (index >= 0 && index < held.count &&
            std::find(restored.begin(), restored.end(), index) == restored.end())
            restored.push_back(index);
    if (restored.empty()) {
        journal->undo();
        return 0;
    }
    if (static_cast<long>(present.count) + static_cast<long>(restored.size()) > kMaxRecords) {
        why = "1つのデータファイルに登録できるのは32767件までです。";
        return failed(journal);
    }
    // A restored record keeps its creation stamp unless another record of the file has it.
    std::optional<StampSet> stamps = stampsOf(dataPath, &why);
    if (!stamps) return failed(journal);
    for (int index : restored) {
        Record r;
        if (!ReadRecord(storePath, index, r)) {
            why = "削除データ " + std::to_string(index) + " を読めませんでした。";
            return failed(journal);
        }
        r.setByte(offset::kState, kStateNormal);
        stamps->stampIfTaken(r);
        if (!AppendRecord(dataPath, r, &why)) return failed(journal);
    }
    CompactOptions drop;
    drop.alsoDrop = restored;
    if (!journal->flushAppends(&why) || !CompactFile(storePath, kMaxRecords, drop, &why))
        return failed(journal);
    (void)journal->finish();
    return static_cast<int>(restored.size());
}

}  // namespace tebo::store
