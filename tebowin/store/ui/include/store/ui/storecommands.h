// SPDX-License-Identifier: GPL-3.0-or-later
// The store's commands, one function per command. The data commands (delete, the deletion
// manager, move and copy) work on the file, page and count of a data-command context, so any
// window runs them on its own file; setStoreFeatures registers them, the search, the reading
// step and the sort with a data-command handler. The data-file commands work on the current
// data file of the list, keep `current` right (number, path, comment, count and page) and answer
// what the caller must do next; the data-file list file may have changed (a comment, the order,
// a new entry), so a caller that keeps the list in memory reads it again (readDataFileList)
// before its title refresh.
#pragma once

#include <functional>
#include <string>

#include "store/currentfile.h"
#include "store/datacommands.h"

class QWidget;

namespace tebo::store {

struct DeleteCommandSettings {
    // "データを削除する前に確認を入れる(&E)": the settings record keeps its opposite at offset 294
    // (1 = deleting does not ask first).
    bool confirm = true;
    // The sound events "削除の確認" (the dialog waits) and "削除した時" (a record was dropped).
    std::function<void()> confirmSound;
    std::function<void()> deletedSound;
};

// The data commands take the context as const: its page and count are the caller's, which the
// command moves.

// 203 "削除(&D)...": deletes the record at the context's page after "DLG_SAKUJO". A protected
// record is refused with message 17. True when a record was deleted (page and count follow).
bool DeleteRecord(const std::string& home, const DataCommandContext& c,
                  const DeleteCommandSettings& settings);

// 186: the deletion manager "DLG_DELMGR"; message 41 when the store is empty. Returns how
// many records were restored to the end of the context's file.
int DeletionManager(const std::string& home, const DataCommandContext& c);

// 192 "移動と複写(&M)...": "DLG_CPMOVE" on the context's file (message 66 when it is empty).
// The page keeps its number (lowered to the last record when a move left fewer). True when
// records were carried.
bool moveCopyCommand(const std::string& home, const DataCommandContext& c);

// What the store's data commands need from the program that registers them.
struct StoreFeatures {
    std::string home;
    std::function<std::string(char mark)> category;  // the category text the search lists
    // Asked at each deletion, as the settings may change while the program runs.
    std::function<DeleteCommandSettings()> deleteSettings;
};

// Registers search 108, the reading steps 170 and 171, sort 1128, delete 203 with its undo 233
// (the last deletion back from the store while the store still ends with it), the deletion
// manager 186 and move and copy 192.
void setStoreFeatures(DataCommandHandler& handler, StoreFeatures features);

// 102 "データファイル切替え(&F)...": makes the list ready and shows "DLG_DFLMGR". True, with
// the page 0, when the current number changed (a switch, or a new order that moved it) or the
// dialog changed the list or merged (the title's comment and count may differ now); the
// page is otherwise kept within the records. The caller saves the number in the settings
// record.
bool switchDataFileCommand(QWidget* parent, const std::string& home, CurrentDataFile& current);

// 193 "データファイル情報の確認(&I)...": "DLG_DFINFO" on the current data file.
void dataFileInfoCommand(QWidget* parent, const std::string& home, const CurrentDataFile& current);

// 198: the order dialog "DLG_DFLJUN". True when the order was changed; the current number then
// follows its data file and the page becomes 0.
bool dataFileOrderCommand(QWidget* parent, const std::string& home, CurrentDataFile& current);

// 194: the merge "DLG_DFMERG". True when a merge completed; when it saved into the current
// data file, the page stays within its records.
bool mergeCommand(QWidget* parent, const std::string& home, CurrentDataFile& current);

}  // namespace tebo::store
