// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboclip/viewer.h"

#include <sys/stat.h>

#include <cstdlib>

#include "base/settings.h"
#include "teboutil/atomicfile.h"
#include "teboutil/home.h"

namespace tebo::clip {

std::string viewerHome(std::string_view commandLineHome) {
    const char* env = std::getenv("TEBO_HOME");
    if (commandLineHome.empty() && !(env && *env)) {
        char registered[4096];
        struct stat st {};
        if (GETPROFILEINSTDIR("TEBOWIN", registered, sizeof registered) > 0 &&
            ::stat(registered, &st) == 0 && S_ISDIR(st.st_mode))
            return registered;
    }
    return resolveHomeDirectory(commandLineHome);
}

std::optional<frame::Placement> readViewerPlacement(const std::string& home) {
    return frame::parsePlacement(base::readSetting(home, base::setting::kViewerPlacement),
                                 frame::PlacementForm::Spaced);
}

bool writeViewerPlacement(const std::string& home, const frame::Placement& placement,
                          std::string* error) {
    return base::writeSetting(home, base::setting::kViewerPlacement,
                              frame::formatPlacement(placement, frame::PlacementForm::Spaced),
                              error);
}

bool saveRecordFile(const std::string& path, const store::Record& record, std::string* error) {
    return replaceFileAtomically(path, std::string(record.data(), store::kRecordSize), error);
}

}  // namespace tebo::clip
