// SPDX-License-Identifier: GPL-3.0-or-later
// The national postal-code list as the dictionary maintainer reads it, row by row to its end
// or its first fault. Every entry is a written code and an address of at most 40 bytes that
// ends on a character boundary.
#include "tebozip/kenall.h"
#include "fuzz.h"
#include "teboutil/sjis.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zip::KenAllReader reader(fuzz::scratchFile("KEN_ALL.CSV", fuzz::text(data, size)));
    zip::KenAllEntry entry;
    std::string error;
    while (reader.next(&entry, &error)) {
        fuzz::check(entry.code.size() == 8 && entry.code[3] == '-', "a code is not 123-4567");
        fuzz::check(entry.address.size() <= 40, "an address is longer than 40 bytes");
        fuzz::check(sjis::cutLength(entry.address, 40) == entry.address.size(),
                    "an address ends inside a double-byte character");
    }
    fuzz::check(reader.bytesRead() <= reader.size(), "more was read than the file holds");
    return 0;
}
