// SPDX-License-Identifier: GPL-3.0-or-later
// Operations over two files made recoverable: what an operation is about to do is recorded in
// the home before its first write, so after a kill the next start can finish or undo it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tebo {

// The journal "TEBO@JNL.DAT" of the home directory. It holds at most one operation, as text:
//     TEBO journal 1
//     operation NAME
//     commit DEVICE INODE PATH     (at most once)
//     append SIZE PATH             (SIZE -1: the file did not exist)
//     end
// PATH is the rest of the line, with "%", CR and LF written as %25, %0D and %0A. A journal
// without its "end" line was cut short before the operation wrote anything and is void.
std::string journalPath(const std::string& home);

// The shape every journaled operation has: records are appended to the append files first
// (each file cut back to its old size undoes that), then, as the one step that makes the
// operation happen, the commit file is replaced through the atomic replace. Whether that step
// was taken shows in the commit file itself: its inode changes. Until then the operation is
// undone, after it the operation is done; an operation without a commit file is undone
// unless it reported itself finished.
struct JournalPlan {
    std::string operation;  // its name in the journal ("delete", "restore", "move", "copy")
    std::string commitFile;
    std::vector<std::string> appendFiles;
};

class Journal {
  public:
    // Takes the journal's lock and the lock of every file of the plan (a busy writer is waited
    // for a bounded time), finishes or undoes what an earlier run left unfinished, and records
    // the plan with the present state of its files, flushed to the disk. The append files are
    // created empty when missing (and removed again by an undo). False-y with a message.
    [[nodiscard]] static std::optional<Journal> begin(const std::string& home,
                                                      const JournalPlan& plan,
                                                      std::string* error = nullptr);
    ~Journal();  // an operation neither finished nor undone is undone
    Journal(Journal&&) noexcept;
    Journal& operator=(Journal&&) noexcept;

    // Flushes the append files to the disk: called before the commit step, so the records
    // the step relies on survive a power cut.
    [[nodiscard]] bool flushAppends(std::string* error = nullptr);
    // The operation is done: its record is cleared.
    [[nodiscard]] bool finish(std::string* error = nullptr);
    // The operation failed before its commit step: the append files are cut back to their old
    // sizes (removed when they did not exist) and the record is cleared. When that fails the
    // record stays, so the next start undoes it; error then says so.
    bool undo(std::string* error = nullptr);

    struct State;

  private:
    explicit Journal(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// At the start of the programs and of every tool command: finishes or undoes an operation the
// journal of home shows unfinished, and removes what killed processes left in the directories
// involved. An operation still running in another process is left alone. False with a message
// when the journal cannot be read or the operation cannot be completed (it then stays).
[[nodiscard]] bool recoverUnfinished(const std::string& home, std::string* error = nullptr);

}  // namespace tebo
