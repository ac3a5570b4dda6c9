// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/dictionary.h"

#include <cstdio>
#include <cstring>

#include "teboutil/sjis.h"

namespace tebo::zip {
namespace {

uint16_t getU16(const char* p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1])
                                                                        << 8);
}

void putU16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

// text in width byte cells: cut at a character boundary, then padded with blanks.
void appendCells(std::string& out, std::string_view text, size_t width) {
    const size_t n = sjis::cutLength(text, width);
    out.append(text.substr(0, n));
    out.append(width - n, ' ');
}

// setFieldText, quicker for a text that fits: a text whose last byte starts no character
// does not end inside one, so it is copied whole without looking at its other bytes.
void setField(char* field, size_t width, std::string_view value) {
    if (value.size() <= width &&
        (value.empty() || !sjis::isLeadByte(static_cast<unsigned char>(value.back())))) {
        if (!value.empty()) std::memcpy(field, value.data(), value.size());
        std::memset(field + value.size(), 0, width - value.size());
        return;
    }
    sjis::setFieldText(field, width, value);
}

}  // namespace

std::string_view lookupCode(const LookupRecord& r) {
    return sjis::fieldText(r.data() + kLookupCodeOffset, kLookupCodeWidth);
}

std::string_view lookupAddress(const LookupRecord& r) {
    return sjis::fieldText(r.data() + kLookupAddressOffset, kAddressWidth);
}

uint16_t useCount(const LookupRecord& r) { return getU16(r.data() + kLookupCountOffset); }

void setUseCount(LookupRecord& r, uint16_t count) { putU16(r.data() + kLookupCountOffset, count); }

uint16_t raisedUseCount(uint16_t count) {
    return count >= kUseCountMax ? count : static_cast<uint16_t>(count + 1);
}

LookupRecord lookupHeader() {
    LookupRecord r{};
    std::memcpy(r.data(), kLookupSignature.data(), kLookupSignature.size());
    return r;
}

LookupRecord lookupEntry(std::string_view code, std::string_view address, uint16_t count) {
    LookupRecord r{};
    // The code's digits without its hyphen go into the bytes before it, which no reader
    // interprets: the search runs over whole records, so "1000001" then finds "100-0001".
    char digits[kLookupCodeOffset];
    size_t n = 0;
    bool plain = code.size() <= kLookupCodeOffset;
    for (size_t i = 0; plain && i < code.size(); ++i) {
        if (code[i] >= '0' && code[i] <= '9')
            digits[n++] = code[i];
        else
            plain = code[i] == '-';
    }
    if (plain && n != code.size() && n < 8) std::memcpy(r.data(), digits, n);
    setField(r.data() + kLookupCodeOffset, kLookupCodeWidth, code);
    setField(r.data() + kLookupAddressOffset, kAddressWidth, address);
    setUseCount(r, count);
    return r;
}

bool isLookupHeader(std::string_view firstBytes) {
    return firstBytes.size() >= kLookupRecordSize && firstBytes.starts_with(kLookupSignature);
}

std::string_view entryCode(const EntryRecord& r) { return sjis::fieldText(r.data(), kCodeWidth); }

std::string_view entryAddress(const EntryRecord& r) {
    return sjis::fieldText(r.data() + kEntryAddressOffset, kAddressWidth);
}

uint16_t entrySaved(const EntryRecord& r) { return getU16(r.data() + kEntrySavedOffset); }

uint16_t entryReferences(const EntryRecord& r) { return getU16(r.data() + kEntryReferencesOffset); }

EntryRecord makeEntry(std::string_view code, std::string_view address, uint16_t saved,
                      uint16_t references) {
    EntryRecord r{};
    sjis::setFieldText(r.data(), kCodeWidth, code);
    sjis::setFieldText(r.data() + kEntryAddressOffset, kAddressWidth, address);
    putU16(r.data() + kEntrySavedOffset, saved);
    putU16(r.data() + kEntryReferencesOffset, references);
    return r;
}

EntryRecord entryFromOldRecord(const char* old) {
    EntryRecord r{};
    std::memcpy(r.data(), old, kOldCodeWidth);
    std::memcpy(r.data() + kEntryAddressOffset, old + kOldCodeWidth, kAddressWidth + 4);
    return r;
}

std::string entryRow(const EntryRecord& r) {
    std::string row;
    appendCells(row, entryCode(r), kCodeWidth);
    row += ' ';
    appendCells(row, entryAddress(r), kAddressWidth);
    char count[16];
    std::snprintf(count, sizeof count, " %4d", static_cast<int>(entryReferences(r)));
    return row + count;
}

int groupOf(const EntryRecord& r) { return r[0] >= '0' && r[0] <= '9' ? r[0] - '0' : -1; }

std::string groupLabel(int group, int count) {
    char label[32];
    std::snprintf(label, sizeof label, "&%cxx-xx %4d", '0' + group, count);
    return label + sjis::lit("件");
}

std::string groupSortString(const EntryRecord& r, int index) {
    char text[80];
    const std::string_view code = entryCode(r), address = entryAddress(r);
    std::snprintf(text, sizeof text, "%05d%-8.8s%-40.40s%05d", 30000 - entryReferences(r),
                  std::string(code).c_str(), std::string(address).c_str(), index);
    return text;
}

std::string textLine(const EntryRecord& r, TextForm form) {
    const std::string code(entryCode(r)), address(entryAddress(r));
    if (form == TextForm::Csv) return "\"" + code + "\",\"" + address + "\"\r\n";
    return code + "\t" + address + "\r\n";
}

bool readTextLine(std::string_view line, TextForm form, EntryRecord* entry) {
    // The separators are ASCII bytes below 0x40, which are never the second byte of a
    // double-byte character, so splitting on them cannot cut a character.
    const std::string_view separators = form == TextForm::Csv ? "\",\r\n" : " \t\r\n";
    std::string_view pieces[2];
    int found = 0;
    size_t at = 0;
    while (found < 2) {
        at = line.find_first_not_of(separators, at);
        if (at == std::string_view::npos) break;
        const size_t end = std::min(line.find_first_of(separators, at), line.size());
        pieces[found++] = line.substr(at, end - at);
        at = end;
    }
    if (found == 0) return false;
    *entry = makeEntry(pieces[0], pieces[1], 0, 0);
    return true;
}

}  // namespace tebo::zip
