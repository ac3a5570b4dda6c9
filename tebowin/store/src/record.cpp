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

std::span<const FieldDef> fieldTable() { return detail::kFields; }

const FieldDef* fieldByItem(int item) {
    for (const auto& f : detail::kFields)
        if (f.item == item) return &f;
    return nullptr;
}

bool isTelephoneItem(int item) {
    for (int phone : {10013, 10017, 10018, 10026, 10027, 10028, 10029})
        if (item == phone) return true;
    return false;
}

std::string fitTelephone(std::string value, size_t width) {
    if (value.size() > width)
        std::erase_if(value,
                      [](char ch) { return ch == '-' || ch == ' ' || ch == '(' || ch == ')'; });
    return value;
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
