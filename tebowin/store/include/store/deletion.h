// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting records into the deleted-record store, and purging or restoring them from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/datafile.h"

namespace tebo::store {

// The order of every step here is what keeps records from being lost:
//  1. a deletion appends the copy to the store before it marks the record in its file;
//  2. a restore appends the record to the data file before it marks the copy in the store;
//  3. only records marked 0xE5 are dropped, by a compaction that is atomic itself.
// A process killed between two steps leaves a record in two places, never in none.

// "このデータは保護されているので削除できません。" (title "データ削除").
extern const char* const kProtectedMessage;
extern const char* const kProtectedTitle;

// The deleted-record store TEBO@DEL.DAT of the home directory.
std::string deletedStorePath(const std::string& home);

enum class DeleteStatus { Deleted, Protected, Failed };

struct DeleteOutcome {
    DeleteStatus status = DeleteStatus::Failed;
    std::string message;  // UTF-8, for Protected and Failed
};

// True when the record at index carries the protection state 0x44.
bool isProtectedRecord(const std::string& path, int index);

// Deletes record index of the data file: copy into the store, mark, compact with count (the
// count before the deletion). When index was the last record the page is lowered by one, so
// deleting the only record leaves page -1. A protected record is refused unchanged.
DeleteOutcome deleteRecord(const std::string& path, const std::string& storePath, int index,
                           int16_t& page, int16_t count, const CompactOptions& options = {});

// Purges the store records at the given indexes for good. False with a message on failure.
bool purgeDeleted(const std::string& storePath, const std::vector<int>& indexes,
                  std::string* error = nullptr);

// Restores the store records at the given indexes (in that order) to the end of the data
// file, with state 0 and their stamps. A record that cannot be appended stays in the store.
// Returns how many were restored; error receives the first failure.
int restoreDeleted(const std::string& storePath, const std::vector<int>& indexes,
                   const std::string& dataPath, std::string* error = nullptr);

}  // namespace tebo::store
