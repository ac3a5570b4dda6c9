// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the lists: the one line a record has in the list display and the two lines of
// the list view, in cp932, for each of the four display modes.
#pragma once

#include <string>
#include <utility>

#include "base/categories.h"
#include "store/record.h"

namespace tebo::views {

constexpr int kDisplayModes = 4;

// The list display's mode names, in the order of its mode box (UTF-8).
const char* listModeName(int mode);

// The list display's line: the name (20 bytes), the category column padded to 12, then the
// mode's fields. A mode outside 0 to 3 draws as mode 0.
std::string listLine(const store::Record& record, int mode, const base::CategoryComments& comments);

// The list view's two lines: the name and the category column (padded to 12), then the mode's
// fields; the second line indented by 35 blanks. A mode outside 0 to 3 draws as mode 0.
std::pair<std::string, std::string> listViewLines(const store::Record& record, int mode,
                                                  const base::CategoryComments& comments);

}  // namespace tebo::views
