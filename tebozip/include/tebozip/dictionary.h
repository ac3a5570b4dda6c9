// SPDX-License-Identifier: GPL-3.0-or-later
// The postal-code dictionary's records: the lookup dictionary that the entry form searches,
// the maintenance records that TEBOZIP keeps, their groups and sort order, and the two text
// forms of the conversion. No windows and no files here; the files are in maintenance.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tebo::zip {

// The lookup dictionary ("TEBO@ZDD.DAT"): 128-byte records. Record 0 is a header that begins
// with the signature; every later record is an entry. Bytes this system does not interpret
// are kept as they are: an entry is only ever rewritten whole, after raising its use count.
inline constexpr size_t kLookupRecordSize = 128;
inline constexpr std::string_view kLookupSignature{"ZIPDAT02"};
inline constexpr size_t kLookupCodeOffset = 8;
inline constexpr size_t kLookupCodeWidth = 12;
inline constexpr size_t kLookupAddressOffset = 20;
inline constexpr size_t kLookupCountOffset = 60;
inline constexpr uint16_t kUseCountMax = 9999;

// Every address field of the dictionary is 40 bytes.
inline constexpr size_t kAddressWidth = 40;

using LookupRecord = std::array<char, kLookupRecordSize>;

std::string_view lookupCode(const LookupRecord& r);     // up to 12 bytes, to the first NUL
std::string_view lookupAddress(const LookupRecord& r);  // up to 40 bytes
uint16_t useCount(const LookupRecord& r);               // little-endian at offset 60
void setUseCount(LookupRecord& r, uint16_t count);
// The use count after one more take: one more, but never above 9999.
uint16_t raisedUseCount(uint16_t count);
// The header: the signature, then zeros.
LookupRecord lookupHeader();
// An entry; texts are cut at a character boundary. The bytes not interpreted are zeros, but
// for a hyphenated code of digits ("100-0001"), whose digits alone ("1000001") fill the first
// bytes, so the search finds the entry by the code typed either way.
LookupRecord lookupEntry(std::string_view code, std::string_view address, uint16_t count);
// A file is a lookup dictionary when its first bytes hold a whole record that begins with
// the signature.
bool isLookupHeader(std::string_view firstBytes);

// The maintenance records. The old record is 50 bytes with a 6-byte code, too short for
// today's seven-digit codes ("123-4567" is 8 bytes); TEBOZIP therefore keeps its entries in a
// file of its own, "TEBO@ZDM.DAT" beside the lookup dictionary, in records of 52 bytes with
// an 8-byte code and otherwise the old fields in the old order:
//   0  8  postal code as typed, cp932, NUL-padded; its first byte selects the group
//   8 40  address, cp932, NUL-padded
//  48  2  saved flag, 1 once the entry was saved from the register or modify dialog
//  50  2  reference count ("参照"), the first key of the group sort
// An old 50-byte file is taken over into this form once (maintenance.h).
inline constexpr size_t kOldRecordSize = 50;
inline constexpr size_t kOldCodeWidth = 6;
inline constexpr size_t kEntrySize = 52;
inline constexpr size_t kCodeWidth = 8;
inline constexpr size_t kEntryAddressOffset = 8;
inline constexpr size_t kEntrySavedOffset = 48;
inline constexpr size_t kEntryReferencesOffset = 50;
inline constexpr const char* kMaintenanceFileName = "TEBO@ZDM.DAT";

using EntryRecord = std::array<char, kEntrySize>;

std::string_view entryCode(const EntryRecord& r);
std::string_view entryAddress(const EntryRecord& r);
uint16_t entrySaved(const EntryRecord& r);
uint16_t entryReferences(const EntryRecord& r);
// An entry of the two texts (cut at a character boundary to 8 and 40 bytes).
EntryRecord makeEntry(std::string_view code, std::string_view address, uint16_t saved,
                      uint16_t references);
// A 50-byte old record in the wider form.
EntryRecord entryFromOldRecord(const char* old);

// "%-8.8s %-40.40s %4d": a row of TEBOZIP's main list.
std::string entryRow(const EntryRecord& r);

// The group of an entry: the digit its code begins with (0 to 9), or -1 for none.
int groupOf(const EntryRecord& r);
// "&%cxx-xx %4d件" in cp932: the label of group d in the sort dialog.
std::string groupLabel(int group, int count);
// The group sort string "%05d%-8.8s%-40.40s%05d" of 30000 minus the reference count, the
// code, the address and the entry's index in its group; entries sort by it, lower first, as
// unsigned bytes.
std::string groupSortString(const EntryRecord& r, int index);

// The two text forms of the conversion, one entry a line ending in CR LF.
enum class TextForm {
    Csv,   // "\"%s\",\"%s\"": code and address in double quotes, a comma between
    List,  // "%s\t%s": code, a tab, address
};
// The line written for an entry, with its CR LF.
std::string textLine(const EntryRecord& r, TextForm form);
// The entry a line reads as (without its line end): CSV splits at double quotes and commas,
// the list form at blanks and tabs; the first piece is the code (its first 8 bytes), the
// second the address (its first 40 bytes). Empty pieces are skipped, so an address with a
// comma (CSV) or a blank (list) keeps only the part before it. False for a line without any
// piece (a blank line), which reads as no entry.
bool readTextLine(std::string_view line, TextForm form, EntryRecord* entry);
// The longest line read, in bytes; the rest of a longer line is skipped.
inline constexpr size_t kTextLineMax = 255;

}  // namespace tebo::zip
