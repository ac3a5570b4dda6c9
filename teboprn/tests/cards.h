// SPDX-License-Identifier: GPL-3.0-or-later
// Cards for the postcard tests: records with the fields the printer reads, written in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "store/record.h"
#include "teboutil/sjis.h"

namespace tebo::prn::test {

struct Card {
    std::string name, zip, address1, address2, honorific;
};

inline store::Record makeRecord(const Card& c) {
    store::Record r;
    auto set = [&](int offset, int width, const std::string& utf8) {
        (void)r.setText(offset, width, sjis::lit(utf8));
    };
    set(28, 20, c.name);
    set(62, 8, c.zip);
    set(74, 40, c.address1);
    set(114, 40, c.address2);
    set(862, 4, c.honorific);
    return r;
}

inline std::string fileOf(const std::vector<Card>& cards) {
    std::string bytes;
    for (const Card& c : cards) {
        const store::Record r = makeRecord(c);
        bytes.append(r.data(), store::kRecordSize);
    }
    return bytes;
}

}  // namespace tebo::prn::test
