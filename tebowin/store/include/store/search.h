// SPDX-License-Identifier: GPL-3.0-or-later
// Finding records: the search for a byte string anywhere in a record, the search history and
// the reading step to the next record whose reading begins differently. No windows here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tebo::store {

// The longest search string, in cp932 bytes.
constexpr int kSearchTextMax = 40;

// The three search runs.
enum class SearchRange {
    All,   // records 0 to count - 1
    Down,  // current + 1 to count - 1
    Up,    // current - 1 down to 0
};

// Whether the dialog's button for range does anything: "一括" needs at least two records,
// "下に" a record after the current one, "上に" one before it.
[[nodiscard]] bool searchRunApplies(SearchRange range, int current, int count);

// One matching record, with what its result row shows.
struct SearchHit {
    int index;
    std::string name;  // cp932, the name field
    char mark;         // the category mark
};

// How text is compared: byte for byte, or folded (fold.h) so kana, katakana, half-width forms
// and letter case do not count.
enum class SearchMatch { Bytes, Folded };

// The records of the range that contain needle as a contiguous run of bytes lying wholly
// inside the record: exact bytes, any of the 1024 positions, across field boundaries and
// through the stamps. In the range's order. The file is read in one pass and compared with a
// fast substring search; only whole records count. nullopt when the file cannot be opened
// (it is not created). An empty needle matches every record. Folded, a record counts when its
// folded 1024 bytes hold the folded needle; the hits are given as the byte search gives them.
[[nodiscard]] std::optional<std::vector<SearchHit>> searchDataFile(
    const std::string& path, std::string_view needle, SearchRange range, int current,
    SearchMatch match = SearchMatch::Bytes);

// "%-20.20s %s": the name in 20 byte cells, a blank and the category text (cp932; the caller
// formats "%c.%-10.10s" for the marks "A" to "J", empty otherwise).
std::string searchResultRow(std::string_view name, std::string_view category);

// The history: each string once, oldest first. Adds text unless an entry equals it; when
// the history already holds capacity entries, the oldest goes first. Returns the position of
// text in the history.
int addToHistory(std::vector<std::string>& history, std::string_view text, size_t capacity);

// The reading step.
enum class StepOutcome {
    Moved,       // index is the record found
    NotFound,    // no record before the start or after the end reads differently: beep
    CannotOpen,  // the file could not be opened: nothing happens, no beep
};
struct StepResult {
    StepOutcome outcome;
    int index;  // the new index for Moved, else the current one
};

// From current, the nearest record in direction (+1 or -1) whose first two reading bytes
// (offsets 8 and 9) differ from those of the current record. Reads block by block on one open
// file and stops at the record found.
[[nodiscard]] StepResult readingStep(const std::string& path, int current, int direction);

}  // namespace tebo::store
