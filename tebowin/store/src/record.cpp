// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "teboutil/sjis.h"

namespace tebo::store {

std::string_view Record::text(int offset, int width) const {
    return sjis::fieldText(bytes.data() + offset, static_cast<size_t>(width));
}

bool Record::setText(int offset, int width, std::string_view value) {
    if (value.size() > static_cast<size_t>(width)) return false;
    sjis::setFieldText(bytes.data() + offset, static_cast<size_t>(width), value);
    return true;
}

bool IsEmptyRecord(const Record& record) {
    return std::all_of(record.bytes.begin(), record.bytes.end(), [](char c) { return c == 0; });
}

<<<<<<< HEAD
std::span<const FieldDef> fieldTable() { return detail::kFields; }
=======
namespace {
constexpr FieldDef kFields[] = {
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
}  // namespace

std::span<const FieldDef> fieldTable() { return kFields; }
>>>>>>> f7dcfee (The entry form's two lookup buttons open DLG_ZIPSET on the settings' dictionary, refused with DLG_ZIPERR when it is no lookup dictionary; the postal codes take 8 bytes, so a seven-digit code with its hyphen fits; entries carry their code's bare digits so either form is found)

const FieldDef* fieldByItem(int item) {
    for (const auto& f : detail::kFields)
        if (f.item == item) return &f;
    return nullptr;
}

const FieldDef* fieldByName(std::string_view utf8Name) {
    for (const auto& f : detail::kFields)
        if (utf8Name == f.name) return &f;
    return nullptr;
}

const std::string& nameSjis(const FieldDef& field) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& f : detail::kFields) v.push_back(sjis::lit(f.name));
        return v;
    }();
    return names[static_cast<size_t>(&field - detail::kFields)];
}

}  // namespace tebo::store
