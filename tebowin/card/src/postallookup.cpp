// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/postallookup.h"

#include <cstdio>

#include "teboutil/sjis.h"
#include "tebozip/jigyosyo.h"

namespace tebo::output {
namespace {

// The first width bytes of a text, as a C comparison over width bytes sees it.
std::string_view head(std::string_view text, size_t width) {
    text = text.substr(0, width);
    return text.substr(0, text.find('\0'));
}

void appendCells(std::string& out, std::string_view text, size_t width) {
    const size_t n = sjis::cutLength(text, width);
    out.append(text.substr(0, n));
    out.append(width - n, ' ');
}

}  // namespace

std::string initialSearchText(std::string_view code, std::string_view address) {
    code = head(code, kFormCodeRead);
    address = head(address, kFormAddressRead);
    return std::string(code.size() > address.size() ? code : address);
}

std::string lookupRow(const zip::LookupRecord& entry) {
    std::string row;
    appendCells(row, zip::lookupCode(entry), 8);
    row += ' ';
    appendCells(row, zip::lookupAddress(entry), zip::kAddressWidth);
    char count[16];
    std::snprintf(count, sizeof count, " %4u", static_cast<unsigned>(zip::useCount(entry)));
    row += count;
    const std::string_view company = zip::lookupCompany(entry);
    if (!company.empty()) row += " " + std::string(company);
    return row;
}

TakenTexts takenTexts(const zip::LookupRecord& entry, std::string_view code,
                      std::string_view address) {
    TakenTexts t;
    const std::string_view entryCode = zip::lookupCode(entry);
    const std::string_view entryAddress = zip::lookupAddress(entry);
    t.codeChanged = entryCode != head(code, kFormCodeRead);
    t.code = t.codeChanged ? std::string(entryCode) : std::string(code);
    t.addressChanged = entryAddress != head(address, kFormAddressRead);
    t.address = t.addressChanged ? std::string(entryAddress) : std::string(address);
    return t;
}

}  // namespace tebo::output
