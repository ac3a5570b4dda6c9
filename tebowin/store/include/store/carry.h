// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying records between data files: moving and copying chosen records, and merging whole
// files into one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tebo::store {

enum class CarryMode { Move, Copy };

struct CarryOutcome {
    int carried = 0;
    bool done = false;    // every chosen record reached the destination
    std::string message;  // UTF-8, when not done
};

// "現在のデータファイルそのものには移動も複写もできません。": the refusal of carryRecords when
// the destination is the current data file itself.
extern const char* const kCarryIntoItself;

// True when both paths name the same file (or the same place, when it does not exist yet).
bool sameFile(const std::string& a, const std::string& b);

// Appends the chosen records of the current data file, in the given order, to the end of the
// destination, reading the current file and writing the destination through one open each;
// an index given more than once counts once. A copy loses its creation and update
// stamps and its memo flag; a move then drops the carried records from the current file in one
// atomic replace. Recorded in the journal of home (journal.h), so a kill leaves, after the next
// start, every record in exactly one of the files (a move) or the copy whole or not at all; a
// failure leaves both files as they were. Refused (nothing carried) when the destination is
// the current file itself, would exceed 32767, or a file may not be written.
CarryOutcome carryRecords(const std::string& home, const std::string& current,
                          const std::string& destination, const std::vector<int>& indexes,
                          CarryMode mode);

enum class MergeSave { Replace, Append };

struct MergeOutcome {
    enum Status { Done, Cancelled, Failed } status = Failed;
    enum Step { Join, Save } step = Join;  // where it stopped
    std::string message;                   // UTF-8, for Failed: the old message texts with the path
    std::string cause;  // for Failed: one line naming the file and the real reason
};

// Progress: the records handled so far of twice the sum of the sources' records; returns false
// to cancel (checked between records).
using MergeProgress = std::function<bool(long done, long total)>;
// Asked once the join succeeded and only when the destination holds records: replace them
// with the joined records, or append the joined records after them.
using MergeSaveChoice = std::function<MergeSave()>;

// The records that a merge would put into the destination when saved with Replace.
long mergedCount(const std::vector<std::string>& sources);

// The name the merge's work files are made from (workfile.h gives each merge its own).
inline constexpr const char* kMergeWorkName = "vodo@didavor.avo";

// Joins the sources, in order, into a work file of its own in the work directory, then saves
// the result into the destination as chooseSave says. A destination the user may not write is
// refused before anything is done. The destination changes only after the whole join
// succeeded: a replace is one atomic replace; an append writes the joined records after the
// destination's own, recorded in the journal of home (journal.h). So a cancel, a failure or a
// kill leaves the destination as it was or as it is meant to be (after the next start). The
// work file is deleted at the end in every case (after a kill, by the next start: see
// workfile.h).
MergeOutcome mergeDataFiles(const std::string& home, const std::vector<std::string>& sources,
                            const std::string& destination, const std::string& workDirectory,
                            const MergeSaveChoice& chooseSave, const MergeProgress& progress = {});

}  // namespace tebo::store
