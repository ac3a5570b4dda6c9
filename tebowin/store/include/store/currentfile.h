// SPDX-License-Identifier: GPL-3.0-or-later
// Which data file is current and which record the card shows, and the companion files of the
// home directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/datafilelist.h"
#include "store/shownrecord.h"

namespace tebo::store {

// "TEBO@%s.DAT" in the home directory for a three-letter code ("LST", "DEL", ...).
std::string companionPath(const std::string& home, std::string_view code);

struct CompanionPaths {
    std::string list, settingsRecord, memo, categories, dictionary, deleted, extensions;
    static CompanionPaths forHome(const std::string& home);
};

struct CurrentDataFile {
    int16_t number = 0;      // entry of the data-file list, 0 to 19
    std::string path;        // native path of that entry's file
    std::string comment;     // cp932 comment of that entry
    int16_t count = 0;       // records, recounted at every title refresh
    std::string countError;  // why the file could not be counted ("" when it could)
    int16_t page = 0;        // index of the record shown
    // What the card drew last, for the commands on it to check; nothing before the first
    // redraw (and where no card is drawn), when nothing is checked.
    std::optional<ShownRecord> shown;
};

// The title refresh: takes the entry's path and comment from the list and recounts. A file
// that cannot be read counts 0 records with countError set, so nothing is shown from it.
void refreshCurrentDataFile(CurrentDataFile& current, const std::string& home,
                            const DataFileList& list);

// The data file the main program's settings name as current: the entry of the settings
// record's current number in the data-file list, as a native path. Empty when the list or the
// record cannot be read or that file does not exist.
std::string currentDataFilePath(const std::string& home);

}  // namespace tebo::store
