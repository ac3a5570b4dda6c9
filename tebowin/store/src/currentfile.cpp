// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/currentfile.h"

#include "store/datafile.h"
#include "teboutil/home.h"

namespace tebo::store {

std::string companionPath(const std::string& home, std::string_view code) {
    return joinPath(home, "TEBO@" + std::string(code) + ".DAT");
}

CompanionPaths CompanionPaths::forHome(const std::string& home) {
    return {companionPath(home, "LST"), companionPath(home, "CFG"), companionPath(home, "DMF"),
            companionPath(home, "MRK"), companionPath(home, "ZDD"), companionPath(home, "DEL"),
            companionPath(home, "XAP")};
}

void refreshCurrentDataFile(CurrentDataFile& current, const std::string& home,
                            const DataFileList& list) {
    if (current.number < 0 || current.number >= kListEntries) current.number = 0;
    const DataFileEntry& entry = list[static_cast<size_t>(current.number)];
    current.path = entryPath(home, current.number, entry);
    current.comment = std::string(entry.comment());
    const RecordCount n = recordCount(current.path);
    current.count = n.count;
    current.countError = n.error;
}

}  // namespace tebo::store
