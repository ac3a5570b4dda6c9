// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboprn/postcard.h"

#include <algorithm>
#include <array>
#include <optional>

#include "teboutil/sjis.h"

namespace tebo::prn {
namespace {

// The fields the card shows, from the field table.
const store::FieldDef& field(const char* name) { return *store::fieldByName(name); }
const store::FieldDef& nameField() { return field("名前"); }
const store::FieldDef& address1Field() { return field("現住所１"); }
const store::FieldDef& address2Field() { return field("現住所２"); }
const store::FieldDef& honorificField() { return field("宛名印刷の敬称"); }

// Today's seven boxes: left edges, top, width and height of each box.
constexpr std::array<int, 7> kSevenBoxLeft = {443, 513, 583, 659, 727, 795, 863};
constexpr int kSevenBoxTop = -120, kSevenBoxWidth = 57, kSevenBoxHeight = 80;

constexpr int kAddressY = -320, kAddress1X = 800;
constexpr int kNameX = 460, kNameY = -400;

// The length of the character starting at text[i].
size_t charLength(std::string_view text, size_t i) {
    return sjis::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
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

namespace {

// Lines end 3 mm above the card's foot; the sender's block starts below this line.
constexpr int kFootY = -(kCardHeight - 30);
constexpr int kLegibleSize = 35;
// Below this no line shrinks, whatever it has to fit.
constexpr int kSmallestSize = 15;
constexpr int kNameLeft = 20;       // the name block keeps this clear of the card's left edge
constexpr int kAddressPitch = 100;  // from one address column to the next

// The sender on the lower left: its seven boxes, and its columns from the right.
constexpr std::array<int, 7> kSenderBoxLeft = {60, 100, 140, 190, 230, 270, 310};
constexpr int kSenderBoxTop = -1220, kSenderBoxWidth = 40, kSenderBoxHeight = 70;
constexpr int kSenderRight = 300;      // the name columns left of this stand over the sender
constexpr int kSenderTop = -600;       // the top of the sender's block
constexpr int kSenderColumnsY = -650;  // where its columns start
constexpr int kSenderZipSize = 35, kSenderAddressSize = 40, kSenderNameSize = 50;
constexpr int kSenderAddressX = 255, kSenderAddressPitch = 45, kSenderLeft = 20;

bool isBlank(std::string_view c) { return c == " " || c == sjis::lit("　"); }

double ems(std::string_view text) { return verticalEms(text); }

// The size at which lines of these lengths fit the room, at most the set size and at least
// the legible one (or the set size when that is smaller).
int fittingSize(int size, double room, double longest) {
    if (longest <= 0 || room <= 0 || longest * size <= room) return size;
    const int fitting = static_cast<int>(room / longest);
    return std::max(fitting, std::min(size, kLegibleSize));
}

// A character of a written-out number: a break between two of them would split the number
// from its 丁目 or 番地.
bool inNumber(std::string_view c) {
    static const std::string chars = sjis::lit("〇一二三四五六七八九十百千ー丁目番地号");
    if (c.size() != 2) return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
    for (size_t i = 0; i + 1 < chars.size(); i += 2)
        if (chars.compare(i, 2, c) == 0) return true;
    return false;
}

// Moves a break at n back to the start of the number it would split, when the column keeps
// something before it.
size_t breakOutsideNumbers(std::string_view text, size_t n) {
    if (n == 0 || n >= text.size()) return n;
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += charLength(text, i)) starts.push_back(i);
    auto charAt = [&](size_t k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        return text.substr(starts[k], end - starts[k]);
    };
    size_t k = 0;
    while (k < starts.size() && starts[k] < n) ++k;  // the first character of the next column
    if (k == 0 || k >= starts.size() || !inNumber(charAt(k)) || !inNumber(charAt(k - 1))) return n;
    size_t from = k - 1;
    while (from > 0 && inNumber(charAt(from - 1))) --from;
    return from > 0 ? starts[from] : n;
}

// A column of address text and the line it comes from (0 for line 1, 1 for line 2).
struct AddressColumn {
    std::string text;
    size_t source = 0;
    bool first = true;  // the first column of its line
};

// Address lines fitted to the room: one size for all of them; a line still too long at the
// smallest size wraps into one more column, up to maxLines, never inside a number.
std::vector<AddressColumn> fitLines(const std::vector<std::string>& lines, int& size, double room,
                                    size_t maxLines) {
    double longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, ems(l));
    size = fittingSize(size, room, longest);
    const double cells = room / size;
    std::vector<AddressColumn> out;
    for (size_t source = 0; source < lines.size(); ++source) {
        std::string rest = lines[source];
        bool first = true;
        while (!rest.empty()) {
            const bool last = out.size() + 1 >= maxLines || room <= 0 || ems(rest) <= cells;
            const size_t n =
                last ? rest.size()
                     : std::max<size_t>(breakOutsideNumbers(rest, verticalFit(rest, cells)), 1);
            out.push_back({rest.substr(0, n), source, first});
            rest.erase(0, n);
            first = false;
        }
    }
    return out;
}

// The family part of a name: up to and with its first blank; empty when it has no blank.
std::string_view familyPart(std::string_view name) {
    for (size_t i = 0; i < name.size();) {
        const size_t n = charLength(name, i);
        if (isBlank(name.substr(i, n))) return name.substr(0, i + n);
        i += n;
    }
    return {};
}

// A column of the name block: its text and how many character heights down it starts.
struct NameColumn {
    std::string text;
    double offset = 0;
    int member = 0;
};

// The name and its joint names: a member of the same family (or one stored by given name
// only) prints the given name under the name's given name, others print whole.
// Without honorifics (the sender's) the names stand alone.
std::vector<NameColumn> nameColumns(const std::string& name, const std::string& honorific,
                                    const std::vector<card::JointName>& joint, bool honorifics) {
    struct Part {
        std::string text, honorific;
        double offset;
        int member;
    };
    std::vector<Part> parts{{longVowelDashes(name), honorific, 0, 0}};
    const std::string_view family = familyPart(name);
    const double givenAt = ems(family);
    for (const card::JointName& j : joint) {
        const std::string member = foldBlanks(j.name);
        const std::string_view own = familyPart(member);
        auto trimmed = [](std::string_view f) {
            return f.substr(0, f.size() - (f.ends_with(' ') ? 1 : 2));
        };
        const bool sameFamily = own.empty() || (!family.empty() && trimmed(own) == trimmed(family));
        const std::string given = std::string(sameFamily ? member.substr(own.size()) : member);
        parts.push_back(
            {longVowelDashes(given), j.honorific, sameFamily ? givenAt : 0, j.member + 1});
    }
    // Every honorific of the block stands on one line across, below the longest name: the
    // shorter names are filled up with blanks (whole cells, then thirds of one).
    double end = 0;
    for (const Part& p : parts) end = std::max(end, p.offset + ems(p.text));
    std::vector<NameColumn> columns;
    for (const Part& p : parts) {
        std::string text = p.text;
        if (honorifics) {
            const double missing = end - p.offset - ems(p.text);
            const int thirds = static_cast<int>(missing * 3 + 0.5);
            for (int k = 0; k < thirds / 3; ++k) text += sjis::lit("　");
            text.append(static_cast<size_t>(thirds % 3), ' ');
            text += " " + p.honorific;
        }
        columns.push_back({text, p.offset, p.member});
    }
    return columns;
}

// Where the name's own column goes when joint names stand beside it: the block of columns is
// centred on the name's place as far as the address columns on its right let it.
int nameColumnX(size_t columns, int size, int right) {
    const int pitch = size * 11 / 10;
    const int centred = static_cast<int>(columns - 1) * pitch / 2;
    return kNameX + std::max(0, std::min(centred, right - size - kNameX));
}

// The name block as it is set: its columns, right to left, and their size.
struct NameBlock {
    std::vector<NameColumn> columns;
    int size = 0;
};

// Whether the columns fit at size s: each ends above the card's foot (a column standing over
// the sender above the sender), and the last keeps clear of the card's left edge.
bool nameBlockFits(const std::vector<NameColumn>& columns, int s, int shift, int right, int top,
                   int bottom, bool senderBelow, size_t* failing = nullptr) {
    const int x = nameColumnX(columns.size(), s, right) + shift;
    for (size_t k = 0; k < columns.size(); ++k) {
        const int left = x - static_cast<int>(k) * s * 11 / 10;
        const int foot = senderBelow && left < kSenderRight ? kSenderTop + 20 : bottom;
        if ((columns[k].offset + ems(columns[k].text)) * s > top - foot || left < kNameLeft) {
            if (failing) *failing = k;
            return false;
        }
    }
    return true;
}

// The columns with every one that runs past its room at size s wrapped: the rest continues in
// a column of its own beside it, from the same height. Unchanged when no break helps.
std::vector<NameColumn> wrapNameColumns(std::vector<NameColumn> columns, int s, int shift,
                                        int right, int top, int bottom, bool senderBelow) {
    for (size_t limit = columns.size() * 2 + 2; columns.size() < limit;) {
        size_t k = 0;
        if (nameBlockFits(columns, s, shift, right, top, bottom, senderBelow, &k)) break;
        const int x = nameColumnX(columns.size(), s, right) + shift;
        const int left = x - static_cast<int>(k) * s * 11 / 10;
        const int foot = senderBelow && left < kSenderRight ? kSenderTop + 20 : bottom;
        const NameColumn& c = columns[k];
        const double cells = static_cast<double>(top - foot) / s - c.offset;
        size_t n = cells > 0 ? verticalFit(c.text, cells) : 0;
        if (n == 0 || n >= c.text.size()) break;  // the column is too far left, or one character
        // A name breaks after a blank where it has one in the column (between the family and
        // the given name, or before the honorific); the next column starts with no blank.
        size_t afterBlank = 0;
        for (size_t i = 0; i < n; i += charLength(c.text, i))
            if (i > 0 && isBlank(c.text.substr(i, charLength(c.text, i))))
                afterBlank = i + charLength(c.text, i);
        if (afterBlank > 0) n = afterBlank;
        size_t restAt = n;
        while (restAt < c.text.size() && isBlank(c.text.substr(restAt, charLength(c.text, restAt))))
            restAt += charLength(c.text, restAt);
        if (restAt >= c.text.size()) break;
        NameColumn rest{c.text.substr(restAt), c.offset, c.member};
        columns[k].text.erase(n);
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
    }
    return columns;
}

// Fits the name block into the room below top: one size for every column, columns stepping
// left by 1.1 sizes from the name's column. The largest size up to the set one at which all
// fit, down to the legible one; then wrapped at the legible size, and smaller only when even
// that does not fit.
NameBlock fitNameBlock(const std::vector<NameColumn>& columns, int size, int shift, int right,
                       int top, int bottom, bool senderBelow) {
    const int smallest = std::min(size, kLegibleSize);
    for (int s = size; s >= smallest; --s)
        if (nameBlockFits(columns, s, shift, right, top, bottom, senderBelow)) return {columns, s};
    for (int s = smallest; s >= kSmallestSize; --s) {
        std::vector<NameColumn> wrapped =
            wrapNameColumns(columns, s, shift, right, top, bottom, senderBelow);
        if (nameBlockFits(wrapped, s, shift, right, top, bottom, senderBelow) || s == kSmallestSize)
            return {std::move(wrapped), s};
    }
    return {columns, smallest};
}

// The sender's block: its address columns and its name columns, right to left between the
// block's right edge and its left margin, all hanging from the same top into the room.
struct SenderBlock {
    std::vector<AddressColumn> address;
    int addressSize = 0, addressX = 0, addressPitch = 0;
    int nameSize = 0, nameX = 0, namePitch = 0;
};

// The address at the largest size up to cap that fits the room: the lines shrink to the
// legible size, then wrap into at most three columns (never inside a number), then shrink on.
std::vector<AddressColumn> fitSenderAddress(const std::vector<std::string>& lines, int cap,
                                            double room, int& size) {
    std::vector<AddressColumn> columns;
    for (int s = cap; s >= kSmallestSize; --s) {
        size = s;
        columns = fitLines(lines, size, room, 3);
        const bool fits = std::all_of(columns.begin(), columns.end(), [&](const AddressColumn& c) {
            return ems(c.text) * size <= room;
        });
        if (fits) break;
    }
    return columns;
}

// Lays the sender out so that nothing leaves its block: the address as large as the room lets
// it, the name as large as the width left of the address and the room let it, and never smaller
// than the address (the address shrinks further when the name must).
SenderBlock fitSender(const std::vector<std::string>& lines, const std::vector<NameColumn>& names,
                      double room) {
    SenderBlock b;
    int cap = kSenderAddressSize;
    for (;;) {
        b.address = fitSenderAddress(lines, cap, room, b.addressSize);
        b.addressPitch = b.addressSize * kSenderAddressPitch / kSenderAddressSize;
        // The first column keeps its right edge where the block's is.
        b.addressX = kSenderAddressX + kSenderAddressSize - b.addressSize;
        const int nameRight = b.address.empty()
                                  ? kSenderAddressX + kSenderAddressSize
                                  : b.addressX -
                                        static_cast<int>(b.address.size() - 1) * b.addressPitch -
                                        kSenderAddressSize / 4;
        // n columns of size s, 1.1 s apart, take (1 + 1.1 (n - 1)) s of the width.
        const double across = 1 + 1.1 * static_cast<double>(names.empty() ? 0 : names.size() - 1);
        int size = std::min(kSenderNameSize, static_cast<int>((nameRight - kSenderLeft) / across));
        for (const NameColumn& c : names)
            if ((c.offset + ems(c.text)) * size > room)
                size = static_cast<int>(room / (c.offset + ems(c.text)));
        b.nameSize = std::max(size, 1);
        b.namePitch = b.nameSize * 11 / 10;
        b.nameX = nameRight - b.nameSize;
        if (names.empty() || b.nameSize >= b.addressSize || b.addressSize <= kSmallestSize)
            return b;
        cap = std::max(b.nameSize, kSmallestSize);
    }
}

}  // namespace

std::vector<Box> senderSevenBoxes() {
    std::vector<Box> boxes;
    for (int left : kSenderBoxLeft)
        boxes.push_back(
            {left, kSenderBoxTop, left + kSenderBoxWidth, kSenderBoxTop - kSenderBoxHeight});
    return boxes;
}

std::vector<DrawText> cardLayout(const store::Record& record, const PrintSettings& settings,
                                 const CardExtras& extras) {
    const CardFields f = cardFields(record, settings);
    std::vector<DrawText> list;
    auto add = [&](Element e, int line, int x, int y, std::string text, int size = 0) {
        const ElementStyle& s = settings.style(e);
        list.push_back({e, line, x + s.horizontal, y + s.vertical, s.face, size ? size : s.size,
                        s.angle, std::move(text)});
    };
    // Today's cards carry seven boxes; an old three- or five-digit code fills the first ones.
    if (const std::optional<std::string> digits = postalDigits(f.zip)) {
        const int size = settings.zip.size;
        for (size_t box = 0; box < digits->size(); ++box) {
            // Centred in the box: a full-width digit is as wide as it is high.
            const int x = (2 * kSevenBoxLeft[box] + kSevenBoxWidth - size) / 2;
            const int y = kSevenBoxTop - (kSevenBoxHeight + size) / 2;
            add(Element::Zip, 0, x, y, wideDigit((*digits)[box]));
        }
    }

    std::vector<std::string> lines;
    for (const std::string* line : {&f.address1, &f.address2})
        if (!line->empty()) lines.push_back(addressNumerals(*line, settings.keepDigits));
    int addressSize = settings.address.size;
    const int addressTop = kAddressY + settings.address.vertical;
    const double room = addressTop - kFootY;
    const std::vector<AddressColumn> address = fitLines(lines, addressSize, room, 3);
    // Without wrapping, an empty first line leaves its column empty, as it always did.
    const bool shifted = f.address1.empty() && address.size() == 1;
    for (size_t i = 0; i < address.size(); ++i) {
        const AddressColumn& column = address[i];
        const int line = static_cast<int>(i) + (shifted ? 2 : 1);
        // The building line starts two characters lower than the first, as cards are written
        // by hand, when it still fits so.
        const bool indented = !shifted && column.source == 1 && column.first && lines.size() > 1 &&
                              (2 + ems(column.text)) * addressSize <= room;
        add(Element::Address, line, kAddress1X - kAddressPitch * (line - 1),
            kAddressY - (indented ? 2 * addressSize : 0), column.text, addressSize);
    }

    const bool senderShown = extras.sender != nullptr;
    if (!f.name.empty()) {
        const std::vector<NameColumn> columns =
            nameColumns(f.name, f.honorific, extras.joint, true);
        // The block keeps clear of the leftmost address column.
        const int right =
            (address.empty() ? kCardWidth
                             : kAddress1X - kAddressPitch * static_cast<int>(address.size() - 1 +
                                                                             (shifted ? 1 : 0))) -
            20;
        const int top = kNameY + settings.name.vertical;
        const NameBlock block = fitNameBlock(columns, settings.name.size, settings.name.horizontal,
                                             right, top, kFootY, senderShown);
        const int size = block.size;
        const int x = nameColumnX(block.columns.size(), size, right);
        for (size_t k = 0; k < block.columns.size(); ++k) {
            const NameColumn& c = block.columns[k];
            add(c.member == 0 ? Element::Name : Element::Joint, c.member,
                x - static_cast<int>(k) * size * 11 / 10,
                kNameY - static_cast<int>(c.offset * size), c.text, size);
        }
    }
    if (!senderShown) return list;

    // The sender: its code, address and name, without the elements' shifts.
    const CardFields s = cardFields(extras.sender->record, settings);
    auto put = [&](Element e, int line, int x, int y, std::string text, int size) {
        const ElementStyle& style = settings.style(e);
        list.push_back({e, line, x, y, style.face, size, e == Element::SenderZip ? 0 : style.angle,
                        std::move(text)});
    };
    const bool boxes = settings.sender.boxes;
    const std::string senderDigits = postalDigits(s.zip).value_or(std::string());
    if (boxes) {
        for (size_t box = 0; box < senderDigits.size(); ++box)
            put(Element::SenderZip, 0,
                (2 * kSenderBoxLeft[box] + kSenderBoxWidth - kSenderZipSize) / 2,
                kSenderBoxTop - (kSenderBoxHeight + kSenderZipSize) / 2,
                wideDigit(senderDigits[box]), kSenderZipSize);
    } else if (!senderDigits.empty()) {
        std::string digits;
        for (size_t i = 0; i < senderDigits.size(); ++i)
            digits += (i == 3 ? sjis::lit("－") : "") + wideDigit(senderDigits[i]);
        put(Element::SenderZip, 0, kSenderBoxLeft[0], kSenderTop - kSenderZipSize, digits,
            kSenderZipSize);
    }
    const int foot = boxes ? kSenderBoxTop + 20 : kFootY;
    std::vector<std::string> senderLines;
    for (const std::string* line : {&s.address1, &s.address2})
        if (!line->empty()) senderLines.push_back(addressNumerals(*line, settings.keepDigits));
    const std::vector<NameColumn> names =
        s.name.empty() ? std::vector<NameColumn>{}
                       : nameColumns(s.name, "", extras.sender->joint, false);
    const SenderBlock block = fitSender(senderLines, names, kSenderColumnsY - foot);
    for (size_t i = 0; i < block.address.size(); ++i)
        put(Element::SenderAddress, static_cast<int>(i) + 1,
            block.addressX - static_cast<int>(i) * block.addressPitch, kSenderColumnsY,
            block.address[i].text, block.addressSize);
    for (size_t k = 0; k < names.size(); ++k)
        put(Element::SenderName, names[k].member,
            block.nameX - static_cast<int>(k) * block.namePitch,
            kSenderColumnsY - static_cast<int>(names[k].offset * block.nameSize), names[k].text,
            block.nameSize);
    return list;
}

Box cardOutline() { return {0, 0, kCardWidth, -kCardHeight}; }

Box stampBox() { return {70, -70, 275, -310}; }

std::vector<Box> recipientZipBoxes() {
    std::vector<Box> boxes;
    for (int left : kSevenBoxLeft)
        boxes.push_back(
            {left, kSevenBoxTop, left + kSevenBoxWidth, kSevenBoxTop - kSevenBoxHeight});
    return boxes;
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
    const std::string line = std::to_string(std::clamp(t.line, 1, 3));
    const std::string tag = t.element == Element::Zip             ? "zip"
                            : t.element == Element::Name          ? "name"
                            : t.element == Element::Joint         ? "joint"
                            : t.element == Element::SenderZip     ? "sender-zip"
                            : t.element == Element::SenderName    ? "sender-name"
                            : t.element == Element::SenderAddress ? "sender-address" + line
                                                                  : "address" + line;
    return tag + '\t' + std::to_string(t.x) + '\t' + std::to_string(t.y) + '\t' +
           sjis::toUtf8Lossy(t.face) + '\t' + std::to_string(t.size) + '\t' +
           std::to_string(t.angle) + '\t' + sjis::toUtf8Lossy(t.text);
}

}  // namespace tebo::prn
