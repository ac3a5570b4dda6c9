// SPDX-License-Identifier: GPL-3.0-or-later
// The address record: 1024 bytes of fixed-width cp932 fields, and the field table that names
// them. The table is the one place that knows names, offsets and widths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tebo::store {

constexpr size_t kRecordSize = 1024;
// Record numbers are 16-bit signed values, so a data file holds at most this many records.
constexpr int kMaxRecords = 32767;

// Offsets of the bytes that are not in the field table.
namespace offset {
constexpr int kSignature = 0;         // "TDAT03@W", 8 bytes, no terminator
constexpr int kBirthDate = 52;        // YYYYMMDD over year, month and day, 8 bytes
constexpr int kFamilyName = 278;      // 4 x 20
constexpr int kFamilyRelation = 358;  // 4 x 4
constexpr int kFamilyBirthday = 374;  // 4 x 8
constexpr int kFamilySex = 406;       // 4 x 4
constexpr int kCreationStamp = 866;   // 14 digits, no terminator
constexpr int kState = 880;
constexpr int kMemoFlag = 881;
constexpr int kUpdateStamp = 882;  // 16 digits, no terminator
}  // namespace offset

constexpr int kSignatureWidth = 8;
constexpr int kCreationStampWidth = 14;
constexpr int kUpdateStampWidth = 16;
constexpr int kFamilyMembers = 4;
constexpr int kFamilyNameWidth = 20;
constexpr int kFamilyRelationWidth = 4;
constexpr int kFamilyBirthdayWidth = 8;
constexpr int kFamilySexWidth = 4;
constexpr std::string_view kSignature = "TDAT03@W";

// Values of the state byte.
constexpr uint8_t kStateNormal = 0x00;
constexpr uint8_t kStateMarkedForRemoval = 0xE5;
constexpr uint8_t kStateProtected = 0x44;

struct Record {
    std::array<char, kRecordSize> bytes{};

    char* data() { return bytes.data(); }
    const char* data() const { return bytes.data(); }
    // The bytes at offset up to width or the first NUL.
    std::string_view text(int offset, int width) const;
    // Sets the field: value and NUL padding. False (and nothing changed) when it does not fit.
    bool setText(int offset, int width, std::string_view value);
    uint8_t byte(int offset) const { return static_cast<uint8_t>(bytes[offset]); }
    void setByte(int offset, uint8_t value) { bytes[offset] = static_cast<char>(value); }
    bool operator==(const Record&) const = default;
};

// All 1024 bytes zero.
bool IsEmptyRecord(const Record& record);

// One row of the field table.
struct FieldDef {
    int item;       // item number of the layout table
    int order;      // order number; the three birth-date rows share 4
    bool converts;  // takes part in text conversion
    int offset;
    int width;         // the entry limit for the postal codes (6), the stored width otherwise
    const char* name;  // UTF-8 in the source; nameSjis() gives the stored form
};

// The rows in canonical order (without the old end marker).
std::span<const FieldDef> fieldTable();
const FieldDef* fieldByItem(int item);
// Looks a field up by its name in UTF-8 ("名前").
const FieldDef* fieldByName(std::string_view utf8Name);
// The name in cp932, as text conversion writes it.
const std::string& nameSjis(const FieldDef& field);

}  // namespace tebo::store
