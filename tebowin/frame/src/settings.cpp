// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/settings.h"

#include "teboutil/home.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"

namespace tebo::frame {

namespace setting {
const SettingDef kWorkDirectory{"ﾃﾞｨﾚｸﾄﾘ", "WRKDIR", nullptr};
}

std::string readSetting(const std::string& home, const SettingDef& def) {
    return profile::readString(settingsFilePath(home), sjis::lit(def.section), sjis::lit(def.key),
                               def.fallback ? sjis::lit(def.fallback) : std::string());
}

std::string workDirectory(const std::string& home) {
    const std::string dir = sjis::toUtf8Lossy(readSetting(home, setting::kWorkDirectory));
    if (dir.empty()) return home;
    return dir.front() == '/' ? dir : joinPath(home, dir);
}

}  // namespace tebo::frame
