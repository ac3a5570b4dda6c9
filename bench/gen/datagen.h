// SPDX-License-Identifier: GPL-3.0-or-later
// Realistic address records made up from a seed, the same bytes on every machine and run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/record.h"

namespace tebo::bench {

// Record index of the data set seed: a stamped record (signature, creation and update
// stamps, state 0, no memo) with names, readings in half-width katakana, addresses, numbers,
// company data, remarks and family members as users keep them. A record depends only on
// seed and index, so any record of a large set can be made on its own. Creation stamps rise
// with the index, so no two records of one set share one.
tebo::store::Record generateRecord(uint32_t seed, int index);

// Records 0 to count - 1 of the data set seed.
std::vector<tebo::store::Record> generateRecords(int count, uint32_t seed);

// Writes records 0 to count - 1 of the data set seed as the whole data file path (0 to
// 32767 records), through the atomic replace. False with a message when count is out of
// range or the file cannot be written; the old file then stays as it was.
[[nodiscard]] bool writeDataFile(const std::string& path, int count, uint32_t seed,
                                 std::string* error = nullptr);

}  // namespace tebo::bench
