// SPDX-License-Identifier: GPL-3.0-or-later
// The main program's settings in TEBOWIN.INI: one table of sections, keys and defaults, so no
// key is spelled twice.
#pragma once

#include <string>

namespace tebo::frame {

struct SettingDef {
    const char* section;  // UTF-8 in the source, cp932 in the file
    const char* key;
    const char* fallback;  // nullptr where the default depends on the home directory
};

namespace setting {
// The work directory; empty or missing means the home directory.
extern const SettingDef kWorkDirectory;
}  // namespace setting

// The text of a setting in cp932, or its default.
std::string readSetting(const std::string& home, const SettingDef& def);

// The work directory as a native path.
std::string workDirectory(const std::string& home);

}  // namespace tebo::frame
