// SPDX-License-Identifier: GPL-3.0-or-later
// The address record: 1024 bytes of fixed-width cp932 fields, and the field table that names
// them. The table is the one place that knows names, offsets and widths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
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

// One row of the field table.
struct FieldDef {
    int item;       // item number of the layout table
    int order;      // order number; the three birth-date rows share 4
    bool converts;  // takes part in text conversion
    int offset;
    int width;         // the stored width
    const char* name;  // UTF-8 in the source; nameSjis() gives the stored form
};

struct Record {
    std::array<char, kRecordSize> bytes{};

    char* data() { return bytes.data(); }
    const char* data() const { return bytes.data(); }
    // The bytes at offset up to width or the first NUL.
    std::string_view text(int offset, int width) const;
    // Sets the field: value and NUL padding. False (and nothing changed) when it does not fit.
    bool setText(int offset, int width, std::string_view value);
    // The same for a field of the table, over its width.
    std::string_view text(const FieldDef& field) const { return text(field.offset, field.width); }
    bool setText(const FieldDef& field, std::string_view value) {
        return setText(field.offset, field.width, value);
    }
    uint8_t byte(int offset) const { return static_cast<uint8_t>(bytes[offset]); }
    void setByte(int offset, uint8_t value) { bytes[offset] = static_cast<char>(value); }
    bool operator==(const Record&) const = default;
};

// All 1024 bytes zero.
bool IsEmptyRecord(const Record& record);

namespace detail {
inline constexpr FieldDef kFields[] = {
    {10000, 0, true, 28, 20, "名前"},
    {10001, 1, true, 8, 20, "フリガナ"},
    {10002, 2, true, 48, 1, "分類"},
    {10007, 3, true, 50, 2, "性別"},
    {10003, 4, true, 52, 4, "生年月日の年"},
    {10004, 4, true, 56, 2, "生年月日の月"},
    {10005, 4, true, 58, 2, "生年月日の日"},
    {10006, 5, true, 60, 2, "血液型"},
    {10008, 6, true, 190, 8, "ＩＤ１"},
    {10009, 7, true, 198, 8, "ＩＤ２"},
    {10012, 8, true, 222, 50, "インターネット"},
    {10010, 9, true, 206, 16, "ハンドル"},
    {10011, 10, true, 272, 6, "コールサイン"},
    {10014, 11, true, 62, 8, "現住所の郵便番号"},
    {10015, 12, true, 74, 40, "現住所１"},
    {10016, 13, true, 114, 40, "現住所２"},
    {10017, 14, true, 166, 12, "電話番号"},
    {10018, 15, true, 178, 12, "Ｆax番号"},
    {10019, 16, true, 422, 44, "勤務先会社名"},
    {10020, 17, true, 466, 44, "社名フリガナ"},
    {10021, 18, true, 522, 44, "部署"},
    {10022, 19, true, 510, 12, "役職"},
    {10023, 20, true, 566, 8, "所在地の郵便番号"},
    {10024, 21, true, 578, 40, "所在地１"},
    {10025, 22, true, 618, 40, "所在地２"},
    {10026, 23, true, 658, 12, "会社代表番号"},
    {10028, 24, true, 670, 12, "会社内線番号"},
    {10027, 25, true, 682, 12, "会社直通番号"},
    {10029, 26, true, 694, 12, "会社Ｆax番号"},
    {10031, 27, true, 706, 50, "備考１"},
    {10032, 28, true, 756, 50, "備考２"},
    {10033, 29, true, 854, 8, "ダイヤルヘッダ"},
    {10030, 30, true, 806, 48, "画像データパス"},
    {10034, 31, true, 862, 4, "宛名印刷の敬称"},
    {10013, 32, true, 154, 12, "携帯電話"},
    {10035, 33, false, 898, 56, "ホームページ"},
};

// The row of an item; naming an item the table does not hold fails to compile.
constexpr const FieldDef& fieldOfItem(int item) {
    for (const FieldDef& f : kFields)
        if (f.item == item) return f;
    throw std::invalid_argument("no field of that item");
}
}  // namespace detail

// The fields the programs reach by their meaning rather than through the table.
namespace field {
inline constexpr const FieldDef& kName = detail::fieldOfItem(10000);
inline constexpr const FieldDef& kReading = detail::fieldOfItem(10001);
inline constexpr const FieldDef& kCategory = detail::fieldOfItem(10002);
inline constexpr const FieldDef& kHomeAddress1 = detail::fieldOfItem(10015);
inline constexpr const FieldDef& kPhone = detail::fieldOfItem(10017);
inline constexpr const FieldDef& kCompanyReading = detail::fieldOfItem(10020);
inline constexpr const FieldDef& kCompanyAddress1 = detail::fieldOfItem(10024);
}  // namespace field

// The rows in canonical order (without the old end marker).
std::span<const FieldDef> fieldTable();
const FieldDef* fieldByItem(int item);
// Looks a field up by its name in UTF-8 ("名前").
const FieldDef* fieldByName(std::string_view utf8Name);
// The name in cp932, as text conversion writes it.
const std::string& nameSjis(const FieldDef& field);

// Whether an item holds a telephone or fax number (home, mobile and the four of the company).
bool isTelephoneItem(int item);
// A telephone number for a field of width bytes: when it does not fit, its separators
// (hyphens, blanks, brackets) go before anything is cut, so the digits stay. A number that fits
// comes back as it is.
std::string fitTelephone(std::string value, size_t width);

}  // namespace tebo::store
