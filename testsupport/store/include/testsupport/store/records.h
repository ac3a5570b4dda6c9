// SPDX-License-Identifier: GPL-3.0-or-later
// Address records for tests, set through the field table and the record's named bytes, so no
// test spells an offset. Header only: tests that use it link the store.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/datafile.h"
#include "store/record.h"
#include "teboutil/sjis.h"

namespace tebo::test {

class RecordBuilder {
  public:
    RecordBuilder() = default;
    explicit RecordBuilder(const store::Record& start) : m_record(start) {}

    // A field of the table by its name ("名前"), the value in UTF-8 (stored as cp932).
    RecordBuilder& text(std::string_view field, std::string_view utf8) {
        return bytes(field, sjis::lit(utf8));
    }
    // The same with the stored bytes as they are, for values that are no clean text.
    RecordBuilder& bytes(std::string_view field, std::string_view cp932) {
        const store::FieldDef* f = store::fieldByName(field);
        if (!f || !m_record.setText(*f, cp932))
            throw std::invalid_argument("no such field, or a value too long for it");
        return *this;
    }
    RecordBuilder& name(std::string_view utf8) { return text("名前", utf8); }
    RecordBuilder& reading(std::string_view utf8) { return text("フリガナ", utf8); }
    RecordBuilder& mark(char mark) {
        m_record.setByte(store::field::kCategory.offset, static_cast<uint8_t>(mark));
        return *this;
    }
    // "YYYYMMDD" over year, month and day.
    RecordBuilder& birthDate(std::string_view digits) {
        m_record.setText(store::offset::kBirthDate, 8, digits);
        return *this;
    }
    // Family member k (0 to 3), UTF-8.
    RecordBuilder& member(int k, std::string_view name, std::string_view relation,
                          std::string_view birthday, std::string_view sex) {
        namespace off = store::offset;
        m_record.setText(off::kFamilyName + store::kFamilyNameWidth * k, store::kFamilyNameWidth,
                         sjis::lit(name));
        m_record.setText(off::kFamilyRelation + store::kFamilyRelationWidth * k,
                         store::kFamilyRelationWidth, sjis::lit(relation));
        m_record.setText(off::kFamilyBirthday + store::kFamilyBirthdayWidth * k,
                         store::kFamilyBirthdayWidth, birthday);
        m_record.setText(off::kFamilySex + store::kFamilySexWidth * k, store::kFamilySexWidth,
                         sjis::lit(sex));
        return *this;
    }
    RecordBuilder& state(uint8_t state) {
        m_record.setByte(store::offset::kState, state);
        return *this;
    }
    RecordBuilder& memo(bool on = true) {
        m_record.setByte(store::offset::kMemoFlag, on ? 1 : 0);
        return *this;
    }
    RecordBuilder& signature() {
        m_record.setText(store::offset::kSignature, store::kSignatureWidth, store::kSignature);
        return *this;
    }
    // The two stamps as given (14 and 16 digits).
    RecordBuilder& stamps(std::string_view created, std::string_view updated) {
        m_record.setText(store::offset::kCreationStamp, store::kCreationStampWidth, created);
        m_record.setText(store::offset::kUpdateStamp, store::kUpdateStampWidth, updated);
        return *this;
    }
    // Signature and stamps of the clock, as a new record gets them.
    RecordBuilder& stamped() {
        store::StampNewRecord(m_record);
        return *this;
    }

    operator store::Record() const { return m_record; }
    store::Record record() const { return m_record; }

  private:
    store::Record m_record;
};

inline RecordBuilder record() { return {}; }

// The bytes of a data file holding the records one after another.
inline std::string bytesOf(const std::vector<store::Record>& records) {
    std::string bytes;
    for (const store::Record& r : records) bytes.append(r.data(), store::kRecordSize);
    return bytes;
}

// A field of the table as UTF-8 (lossy), for comparing.
inline std::string textOf(const store::Record& r, std::string_view field) {
    const store::FieldDef* f = store::fieldByName(field);
    return f ? sjis::toUtf8Lossy(r.text(*f)) : std::string();
}

}  // namespace tebo::test
