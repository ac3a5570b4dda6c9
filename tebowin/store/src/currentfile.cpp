// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/currentfile.h"

#include <sys/stat.h>

#include "base/settingsrecord.h"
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

std::string currentDataFilePath(const std::string& home) {
    DataFileList list;
    base::SettingsRecord record;
    if (!readDataFileList(home, list) ||
        !base::readSettingsRecord(base::settingsRecordPath(home), record))
        return {};
    const int current = record.byte(base::RecordByte::CurrentNumber);
    if (current < 0 || current >= kListEntries) return {};
    const std::string path = entryPath(home, current, list[static_cast<size_t>(current)]);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

}  // namespace tebo::store
