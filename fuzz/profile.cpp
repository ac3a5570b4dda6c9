// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file as the programs read it: every section, key and value, the old buffer form
// among them. Then writes into its first key, a new key of its last section and a new section,
// each of which, when reported done, must read back as written.
#include "teboutil/profile.h"
#include "fuzz.h"
#include "teboutil/sjis.h"

using namespace tebo;

namespace {

void writeReadsBack(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
    if (!profile::writeString(file, section, key, value)) return;
    fuzz::check(profile::readString(file, section, key, "(missing)") == value,
                "a write reported done does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::scratchFile("TEBOWIN.INI", fuzz::text(data, size));
    const std::vector<std::string> sections = profile::sections(file);
    for (const std::string& section : sections) {
        for (const std::string& key : profile::keys(file, section)) {
            fuzz::check(profile::hasKey(file, section, key), "a listed key is not found");
            (void)profile::readString(file, section, key, "");
            (void)profile::readInt(file, section, key, -1);
            char buffer[9];
            const uint16_t length =
                profile::readStringInto(file, section, key, "", buffer, sizeof buffer);
            fuzz::check(length < sizeof buffer && buffer[length] == '\0',
                        "the buffer form overran its buffer");
            fuzz::check(sjis::cutLength({buffer, length}, length) == length,
                        "the buffer form cut a double-byte character");
        }
    }
    if (!sections.empty()) {
        const std::vector<std::string> keys = profile::keys(file, sections.front());
        if (!keys.empty()) writeReadsBack(file, sections.front(), keys.front(), "written");
        writeReadsBack(file, sections.back(), "Added", "to the last section");
    }
    writeReadsBack(file, "Fuzz", "Key", "added");
    return 0;
}
