// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboprn/postcard.h"

#include <array>

#include "teboutil/sjis.h"

namespace tebo::prn {
namespace {

// The fields the card shows, from the field table.
const store::FieldDef& field(const char* name) { return *store::fieldByName(name); }
const store::FieldDef& nameField() { return field("名前"); }
const store::FieldDef& address1Field() { return field("現住所１"); }
const store::FieldDef& address2Field() { return field("現住所２"); }
const store::FieldDef& honorificField() { return field("宛名印刷の敬称"); }

// The old five boxes: the digit's left edge in each, all on one baseline.
constexpr std::array<int, 5> kFiveDigitX = {450, 545, 640, 745, 830};
constexpr std::array<int, 5> kFiveDigitChars = {0, 1, 2, 4, 5};
constexpr int kFiveDigitY = -160;

// Today's seven boxes: left edges, top, width and height of each box.
constexpr std::array<int, 7> kSevenBoxLeft = {443, 513, 583, 659, 727, 795, 863};
constexpr int kSevenBoxTop = -120, kSevenBoxWidth = 57, kSevenBoxHeight = 80;

constexpr int kAddressY = -320, kAddress1X = 800, kAddress2X = 700;
constexpr int kNameX = 460, kNameY = -400;

// The length of the character starting at text[i].
size_t charLength(std::string_view text, size_t i) {
    return sjis::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Replaces characters by the table (keys and values cp932); other characters stay whole.
std::string mapChars(std::string_view text,
                     const std::vector<std::pair<std::string, std::string>>& table) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = charLength(text, i);
        const std::string_view c = text.substr(i, n);
        const std::string* to = nullptr;
        for (const auto& [from, repl] : table)
            if (c == from) to = &repl;
        out += to ? std::string_view(*to) : c;
        i += n;
    }
    return out;
}

const std::vector<std::pair<std::string, std::string>>& dashTable() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"-", sjis::lit("ー")}, {sjis::lit("－"), sjis::lit("ー")}};
    return table;
}

const std::vector<std::pair<std::string, std::string>>& numeralTable() {
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        auto t = dashTable();
        const char* numerals[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        const char* wide[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        for (int d = 0; d < 10; ++d) {
            t.emplace_back(std::string(1, static_cast<char>('0' + d)), sjis::lit(numerals[d]));
            t.emplace_back(sjis::lit(wide[d]), sjis::lit(numerals[d]));
        }
        return t;
    }();
    return table;
}

// The full-width form of an ASCII digit, empty for anything else.
std::string wideDigit(char c) {
    static const std::string digits = sjis::lit("０１２３４５６７８９");
    if (c < '0' || c > '9') return {};
    return digits.substr(static_cast<size_t>(c - '0') * 2, 2);
}

}  // namespace

std::string foldBlanks(std::string_view text) {
    // A blank byte is never the second byte of a double-byte character, so the search is
    // safe on the bytes.
    static const std::string wide = sjis::lit("　");
    std::string s(text);
    for (size_t at = s.find("  "); at != std::string::npos; at = s.find("  ", at))
        s.replace(at, 2, wide);
    return s;
}

std::string addressNumerals(std::string_view text) { return mapChars(text, numeralTable()); }

std::string longVowelDashes(std::string_view text) { return mapChars(text, dashTable()); }

bool isSevenDigitCode(std::string_view zip) { return zip.size() > 6; }

CardFields cardFields(const store::Record& record, const PrintSettings& settings) {
    CardFields f;
    f.zip = std::string(record.text(field("現住所の郵便番号")));
    f.address1 = foldBlanks(record.text(address1Field()));
    f.address2 = foldBlanks(record.text(address2Field()));
    f.name = foldBlanks(record.text(nameField()));
    f.honorific = std::string(record.text(honorificField()));
    if (f.honorific.empty()) f.honorific = settings.honorific;
    return f;
}

std::vector<DrawText> cardLayout(const store::Record& record, const PrintSettings& settings) {
    const CardFields f = cardFields(record, settings);
    std::vector<DrawText> list;
    auto add = [&](Element e, int line, int x, int y, std::string text) {
        const ElementStyle& s = settings.style(e);
        list.push_back(
            {e, line, x + s.horizontal, y + s.vertical, s.face, s.size, s.angle, std::move(text)});
    };
    auto charAt = [&](size_t i) { return i < f.zip.size() ? f.zip[i] : '\0'; };
    if (isSevenDigitCode(f.zip)) {
        // Written without the separator ("1234567"), the digits simply follow each other.
        const size_t second = charAt(3) >= '0' && charAt(3) <= '9' ? 3 : 4;
        const int size = settings.zip.size;
        for (size_t box = 0; box < kSevenBoxLeft.size(); ++box) {
            const std::string digit = wideDigit(charAt(box < 3 ? box : second + box - 3));
            if (digit.empty()) continue;
            // Centred in the box: a full-width digit is as wide as it is high.
            const int x = (2 * kSevenBoxLeft[box] + kSevenBoxWidth - size) / 2;
            const int y = kSevenBoxTop - (kSevenBoxHeight + size) / 2;
            add(Element::Zip, 0, x, y, digit);
        }
    } else {
        for (size_t box = 0; box < kFiveDigitX.size(); ++box) {
            const std::string digit = wideDigit(charAt(static_cast<size_t>(kFiveDigitChars[box])));
            if (!digit.empty()) add(Element::Zip, 0, kFiveDigitX[box], kFiveDigitY, digit);
        }
    }
    if (!f.address1.empty())
        add(Element::Address, 1, kAddress1X, kAddressY, addressNumerals(f.address1));
    if (!f.address2.empty())
        add(Element::Address, 2, kAddress2X, kAddressY, addressNumerals(f.address2));
    if (!f.name.empty())
        add(Element::Name, 0, kNameX, kNameY, longVowelDashes(f.name + " " + f.honorific));
    return list;
}

Box cardOutline() { return {0, 0, kCardWidth, -kCardHeight}; }

Box stampBox() { return {70, -70, 275, -310}; }

std::vector<Box> recipientZipBoxes(bool sevenDigits) {
    std::vector<Box> boxes;
    if (sevenDigits) {
        for (int left : kSevenBoxLeft)
            boxes.push_back(
                {left, kSevenBoxTop, left + kSevenBoxWidth, kSevenBoxTop - kSevenBoxHeight});
    } else {
        for (int i = 0; i < 5; ++i) boxes.push_back({440 + 95 * i, -80, 520 + 95 * i, -185});
    }
    return boxes;
}

std::vector<Box> senderZipBoxes() {
    return {{55, -1260, 95, -1330},
            {95, -1260, 135, -1330},
            {135, -1260, 175, -1330},
            {185, -1260, 225, -1330},
            {225, -1260, 265, -1330}};
}

std::string listRow(const store::Record& record) {
    std::string row;
    auto cell = [&](std::string_view text, size_t width) {
        const size_t n = sjis::cutLength(text, width);
        row.append(text.substr(0, n));
        row.append(width - n, ' ');
    };
    cell(record.text(nameField()), 20);
    row += ' ';
    cell(record.text(address1Field()), 40);
    row += ' ';
    cell(record.text(honorificField()), 4);
    return row;
}

std::string layoutLine(const DrawText& t) {
    const char* tag = t.element == Element::Zip    ? "zip"
                      : t.element == Element::Name ? "name"
                      : t.line == 2                ? "address2"
                                                   : "address1";
    return std::string(tag) + '\t' + std::to_string(t.x) + '\t' + std::to_string(t.y) + '\t' +
           sjis::toUtf8Lossy(t.face) + '\t' + std::to_string(t.size) + '\t' +
           std::to_string(t.angle) + '\t' + sjis::toUtf8Lossy(t.text);
}

}  // namespace tebo::prn
