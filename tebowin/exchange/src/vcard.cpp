// SPDX-License-Identifier: GPL-3.0-or-later
// vCard 2.1, 3.0 and 4.0, read and written by these rules:
//
// Reading
//  - Lines end in CR LF, LF, CR or CR CR LF. A line that begins with a space or a tab continues the
//  one
//    before: the line end and that one blank are removed, byte by byte, so a fold inside a
//    multi-byte character joins it again.
//  - A property whose parameters name QUOTED-PRINTABLE and whose line ends in "=" goes on in the
//    next line as it is (the soft line break of 2.1); "=XX" is the byte XX.
//  - A line is [group "."] NAME *(";" parameter) ":" value; the group ("item1") is dropped, a
//    colon or semicolon inside double quotes belongs to its parameter. A parameter without "="
//    is a TYPE (2.1: "TEL;CELL;VOICE"); TYPE values are split at commas, their quotes removed
//    and compared in upper case, as is the NAME.
//  - CHARSET=SHIFT_JIS (or CP932, SJIS, WINDOWS-31J) values are cp932; all others are UTF-8,
//    where a byte that starts no valid sequence reads as U+FFFD.
//  - In values, "\n" and "\N" are a line end and "\\", "\,", "\;" the character itself.
//    N, ADR and ORG are split at the semicolons that are not escaped, CATEGORIES at the commas.
//    Line breaks in a value of a one-line field become blanks; a street's further lines go to
//    the address's second line (placeAddress in contacts.cpp).
//  - A card is BEGIN:VCARD to END:VCARD; lines outside a card are skipped. A card that the file
//    (or the next BEGIN:VCARD) ends before its END is read with what it holds, and says so.
//  - A file is a vCard file when its first line that is not blank (after a byte order mark)
//    is BEGIN:VCARD.
//  - UID and REV identify the card and date its last change; PRODID tells our own cards, whose
//    X-TEBO-BYTES properties give back the record's bytes that no slot carries (X-TEBO-CHECK
//    tells whether the common fields are still as written). GENDER (sex letter or identity
//    text) and X-GENDER fill 性別, NICKNAME ハンドル, X-TEBO-* the other fields of the table.
//  - N's additional names join the given name; a prefix or suffix is counted. SORT-AS on N
//    holds "family,given" or "family;given"; on ORG the company's reading. VERSION and
//    FN (FN stands for the name when N is missing) carry nothing to keep; every other property
//    without a slot is counted by its name.
//
// Writing: VERSION 3.0 or 4.0, PRODID, UID, REV, UTF-8, CR LF, lines folded before 75 bytes between
// two characters, "\\", ",", ";" and line ends escaped. The reading is written as
// X-PHONETIC-LAST-NAME and X-PHONETIC-FIRST-NAME (and, in 4.0, N;SORT-AS as well); 4.0 writes
// TEL with VALUE=text and its TYPE values in lower case, and dates in the basic form.
#include <algorithm>
#include <cstring>

#include "contactsutf8.h"
#include "exchange/contacts.h"
#include "teboutil/sjis.h"

namespace tebo::output {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool equalsUpper(std::string_view a, std::string_view upperB) {
    if (a.size() != upperB.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        if (c != upperB[i]) return false;
    }
    return true;
}

// Lines of text without their ends, the last one perhaps without an end.
template <typename F>
void forEachPhysicalLine(std::string_view text, F&& line) {
    size_t i = 0;
    while (i < text.size()) {
        const void* lf = std::memchr(text.data() + i, '\n', text.size() - i);
        size_t end =
            lf ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
        // A lone CR ends a line too.
        if (const void* cr = std::memchr(text.data() + i, '\r', end - i))
            end = static_cast<size_t>(static_cast<const char*>(cr) - text.data());
        if (!line(text.substr(i, end - i))) return;
        // CR CR LF, as some phones write, is one line end.
        while (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        i = end;
    }
}

// The place of the colon that ends the name and parameters, or npos.
size_t valueColon(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

bool isQuotedPrintable(std::string_view line) {
    const size_t colon = valueColon(line);
    return upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Calls line with every unfolded line of text; stops when it returns false.
template <typename F>
void forEachLogicalLine(std::string_view text, F&& line) {
    std::string current;
    bool have = false;
    bool go = true;
    forEachPhysicalLine(text, [&](std::string_view physical) {
        if (have && current.ends_with('=') && isQuotedPrintable(current)) {
            current.pop_back();
            current.append(physical);
            return true;
        }
        if (have && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            current.append(physical.substr(1));
            return true;
        }
        if (have) go = line(current);
        current.assign(physical);
        have = true;
        return go;
    });
    if (have && go) line(current);
}

std::string decodeQuotedPrintable(std::string_view v) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '=' && i + 2 < v.size() && hex(v[i + 1]) >= 0 && hex(v[i + 2]) >= 0) {
            out += static_cast<char>(hex(v[i + 1]) * 16 + hex(v[i + 2]));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

struct Property {
    std::string name;                // upper case, without the group
    std::vector<std::string> types;  // upper case
    std::string sortAs;              // the SORT-AS parameter, unquoted
    std::string offset;              // the X-OFFSET parameter of X-TEBO-BYTES
    std::string value;               // UTF-8, still escaped
};

bool hasType(const Property& p, std::string_view t) {
    return std::find(p.types.begin(), p.types.end(), t) != p.types.end();
}

std::string unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

Property parseLine(std::string_view line) {
    Property p;
    const size_t colon = valueColon(line);
    const std::string_view head = line.substr(0, colon);
    std::string_view raw =
        colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    std::vector<std::string_view> parts;
    bool quoted = false;
    size_t from = 0;
    for (size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"') quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            parts.push_back(head.substr(from, i - from));
            from = i + 1;
        }
    }
    std::string_view name = parts[0];
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    p.name = upper(name);
    bool qp = false;
    bool shiftJis = false;
    for (size_t k = 1; k < parts.size(); ++k) {
        const std::string_view param = parts[k];
        const size_t eq = param.find('=');
        const std::string key = eq == std::string_view::npos ? "TYPE" : upper(param.substr(0, eq));
        const std::string value =
            unquoted(eq == std::string_view::npos ? param : param.substr(eq + 1));
        const std::string up = upper(value);
        if (up == "QUOTED-PRINTABLE" && (key == "TYPE" || key == "ENCODING")) {
            qp = true;
        } else if (key == "CHARSET") {
            shiftJis = up == "SHIFT_JIS" || up == "SHIFT-JIS" || up == "CP932" || up == "SJIS" ||
                       up == "WINDOWS-31J";
        } else if (key == "TYPE") {
            size_t at = 0;
            while (at <= up.size()) {
                const size_t comma = std::min(up.find(',', at), up.size());
                if (comma > at) p.types.push_back(up.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (key == "SORT-AS") {
            p.sortAs = value;
        } else if (key == "X-OFFSET") {
            p.offset = value;
        }
    }
    std::string bytes = qp ? decodeQuotedPrintable(raw) : std::string(raw);
    p.value = shiftJis ? sjis::toUtf8Lossy(bytes) : utf8::valid(std::move(bytes));
    return p;
}

std::string unescape(std::string_view v) {
    if (v.find('\\') == std::string_view::npos) return std::string(v);
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[++i];
            out += c == 'n' || c == 'N' ? '\n' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The parts of a value between the separators that are not escaped, each unescaped.
std::vector<std::string> splitValue(std::string_view v, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i] == '\\') {
            ++i;
            continue;
        }
        if (i >= v.size() || v[i] == separator) {
            out.push_back(unescape(v.substr(from, std::min(i, v.size()) - from)));
            from = i + 1;
        }
    }
    return out;
}

std::string part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

// The slot of a TEL by its TYPE values; nullopt for kinds without a field (a pager).
std::optional<Slot> phoneSlot(const Property& p, const Contact& c) {
    if (hasType(p, "CELL")) return Slot::Mobile;
    if (hasType(p, "PAGER")) return std::nullopt;
    const bool work = hasType(p, "WORK");
    if (hasType(p, "FAX")) return work ? Slot::WorkFax : Slot::HomeFax;
    if (!work) return Slot::HomePhone;
    if (hasType(p, "X-DIRECT")) return Slot::WorkDirect;
    if (hasType(p, "X-EXTENSION")) return Slot::WorkExtension;
    return c[Slot::WorkPhone].empty() ? Slot::WorkPhone : Slot::WorkDirect;
}

void count(Contact& c, const std::string& name) { ++c.unmapped[name]; }

// Sets a slot that is still empty; a second value is counted.
void fill(Contact& c, Slot slot, const std::string& value, const std::string& name) {
    if (value.empty()) return;
    if (c[slot].empty())
        c[slot] = value;
    else
        count(c, name);
}

// The mapping row of a field that a property of its own carries (NICKNAME, X-TEBO-...).
const ContactMapping* extraOf(std::string_view name) {
    for (const ContactMapping& m : contactMapping())
        if (m.slot > Slot::Sex && name == m.property) return &m;
    return nullptr;
}

int hexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
}

struct CardReader {
    Contact contact;
    std::string formattedName;
    bool phoneticName = false;

    void take(const Property& p) {
        Contact& c = contact;
        const std::string& n = p.name;
        if (n == "VERSION") return;
        if (n == "UID") {
            c.uid = unescape(p.value);
        } else if (n == "REV") {
            c.rev = unescape(p.value);
        } else if (n == "PRODID") {
            c.ours = unescape(p.value) == kProdId;
        } else if (n == "GENDER" || n == "X-GENDER") {
            const auto parts = splitValue(p.value, ';');
            std::string sex = n == "GENDER" ? part(parts, 1) : unescape(p.value);
            if (sex.empty()) sex = part(parts, 0) == "M" ? "男" : part(parts, 0) == "F" ? "女" : "";
            fill(c, Slot::Sex, sex, n);
        } else if (n == "X-TEBO-CHECK") {
            c.check = unescape(p.value);
        } else if (n == "X-TEBO-BYTES") {
            if (!takeBytes(p)) count(c, n);
        } else if (const ContactMapping* m = extraOf(n)) {
            fill(c, m->slot, unescape(p.value), n);
        } else if (n == "FN") {
            formattedName = unescape(p.value);
        } else if (n == "N") {
            const auto parts = splitValue(p.value, ';');
            c[Slot::FamilyName] = part(parts, 0);
            // Middle names are kept with the given name; a prefix or suffix has no field.
            c[Slot::GivenName] = part(parts, 1);
            for (const std::string& middle : splitValue(part(parts, 2), ','))
                if (!middle.empty())
                    c[Slot::GivenName] += (c[Slot::GivenName].empty() ? "" : " ") + middle;
            if (!part(parts, 3).empty() || !part(parts, 4).empty()) count(c, "N (敬称)");
            if (!p.sortAs.empty() && !phoneticName) {
                // "family,given" as RFC 6350 has it, or "family;given" as some phones write.
                const auto sort =
                    splitValue(p.sortAs, p.sortAs.find(',') == std::string::npos ? ';' : ',');
                c[Slot::FamilyReading] = part(sort, 0);
                c[Slot::GivenReading] = part(sort, 1);
            }
        } else if (n == "X-PHONETIC-LAST-NAME" || n == "X-PHONETIC-FIRST-NAME") {
            if (!phoneticName) c[Slot::FamilyReading] = c[Slot::GivenReading] = "";
            phoneticName = true;
            c[n == "X-PHONETIC-LAST-NAME" ? Slot::FamilyReading : Slot::GivenReading] =
                unescape(p.value);
        } else if ((n == "SOUND" && hasType(p, "X-IRMC-N")) || n == "SORT-STRING") {
            if (phoneticName) return;
            const auto parts = n == "SOUND" ? splitValue(p.value, ';')
                                            : std::vector<std::string>{unescape(p.value)};
            std::string family = part(parts, 0);
            std::string given = part(parts, 1);
            if (n == "SORT-STRING") {
                const size_t blank = std::min(family.find(' '), family.find("\u3000"));
                if (blank != std::string::npos) {
                    given = family.substr(blank + (family[blank] == ' ' ? 1 : 3));
                    family.resize(blank);
                }
            }
            c[Slot::FamilyReading] = family;
            c[Slot::GivenReading] = given;
        } else if (n == "ORG") {
            const auto parts = splitValue(p.value, ';');
            fill(c, Slot::Company, part(parts, 0), n);
            // The company's reading may come as ORG's SORT-AS; X-PHONETIC-ORG stands over it.
            if (!p.sortAs.empty() && c[Slot::CompanyReading].empty())
                c[Slot::CompanyReading] = part(splitValue(p.sortAs, ','), 0);
            std::string units;
            for (size_t i = 1; i < parts.size(); ++i)
                if (!parts[i].empty()) units += (units.empty() ? "" : " ") + parts[i];
            fill(c, Slot::Department, units, n);
        } else if (n == "X-PHONETIC-ORG") {
            fill(c, Slot::CompanyReading, unescape(p.value), n);
        } else if (n == "TITLE") {
            fill(c, Slot::Title, unescape(p.value), n);
        } else if (n == "ADR") {
            const auto parts = splitValue(p.value, ';');
            const bool work = hasType(p, "WORK");
            const bool home = hasType(p, "HOME") ||
                              (!work && c[Slot::HomeLine1].empty() && c[Slot::HomePostal].empty());
            const Slot postal = work ? Slot::WorkPostal : Slot::HomePostal;
            const Slot line1 = work ? Slot::WorkLine1 : Slot::HomeLine1;
            const Slot line2 = work ? Slot::WorkLine2 : Slot::HomeLine2;
            if ((!work && !home) || !c[postal].empty() || !c[line1].empty() || !c[line2].empty()) {
                count(c, n);
                return;
            }
            c[postal] = part(parts, 5);
            placeAddress(c, line1, line2,
                         {part(parts, 0), part(parts, 1), part(parts, 2), part(parts, 3),
                          part(parts, 4), part(parts, 6)},
                         "ADR (国)");
        } else if (n == "TEL") {
            std::string number = unescape(p.value);
            if (number.starts_with("tel:")) number.erase(0, 4);
            const std::optional<Slot> slot = phoneSlot(p, c);
            if (slot)
                fill(c, *slot, number, n);
            else
                count(c, n);
        } else if (n == "EMAIL") {
            fill(c, Slot::Email, unescape(p.value), n);
        } else if (n == "URL") {
            fill(c, Slot::Url, unescape(p.value), n);
        } else if (n == "BDAY") {
            fill(c, Slot::Birthday, unescape(p.value), n);
        } else if (n == "NOTE") {
            const std::string note = unescape(p.value);
            c[Slot::Note] += (c[Slot::Note].empty() ? "" : "\n") + note;
        } else if (n == "CATEGORIES") {
            for (const std::string& name : splitValue(p.value, ','))
                if (!name.empty())
                    c[Slot::Categories] += (c[Slot::Categories].empty() ? "" : "\n") + name;
        } else {
            count(c, n);
        }
    }

    // X-TEBO-BYTES;X-OFFSET=N:HEX, bytes of the record as they were.
    bool takeBytes(const Property& p) {
        const std::string& o = p.offset;
        if (o.empty() || o.size() > 4 ||
            !std::all_of(o.begin(), o.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
            p.value.empty() || p.value.size() % 2 != 0)
            return false;
        std::string bytes;
        for (size_t i = 0; i < p.value.size(); i += 2) {
            const int hi = hexDigit(p.value[i]);
            const int lo = hexDigit(p.value[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes += static_cast<char>(hi * 16 + lo);
        }
        contact.exact.emplace_back(std::stoi(o), std::move(bytes));
        return true;
    }

    Contact& finish() {
        if (contact[Slot::FamilyName].empty() && contact[Slot::GivenName].empty())
            contact[Slot::FamilyName] = formattedName;
        return contact;
    }
};

bool isBegin(std::string_view line) { return equalsUpper(line, "BEGIN:VCARD"); }
bool isEnd(std::string_view line) { return equalsUpper(line, "END:VCARD"); }

std::string escape(std::string_view v) {
    std::string out;
    for (char c : v) {
        if (c == '\\' || c == ',' || c == ';') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\r') continue;
        out += c;
    }
    return out;
}

// Adds a property line folded before 75 bytes, between two characters.
void addLine(std::string& out, const std::string& line) {
    constexpr size_t kWidth = 75;
    size_t at = 0;
    size_t width = kWidth;
    while (line.size() - at > width) {
        size_t cut = at;
        while (cut < line.size()) {
            const size_t n = utf8::sequenceLength(line, cut);
            if (cut + n - at > width) break;
            cut += n;
        }
        out.append(line, at, cut - at);
        out += "\r\n ";
        at = cut;
        width = kWidth - 1;
    }
    out.append(line, at);
    out += "\r\n";
}

}  // namespace

bool looksLikeVCard(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool found = false;
    forEachPhysicalLine(text, [&](std::string_view line) {
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }))
            return true;
        found = isBegin(line);
        return false;
    });
    return found;
}

void forEachVCard(std::string_view text, const std::function<bool(Contact&)>& visit) {
    std::optional<CardReader> card;
    static const std::string noEnd = "END:VCARD がないまま終わっています";
    forEachLogicalLine(text, [&](const std::string& line) {
        if (isBegin(line)) {
            if (card) {
                card->contact.problems.push_back(noEnd);
                if (!visit(card->finish())) return false;
            }
            card.emplace();
            return true;
        }
        if (!card) return true;
        if (isEnd(line)) {
            const bool go = visit(card->finish());
            card.reset();
            return go;
        }
        if (!line.empty()) card->take(parseLine(line));
        return true;
    });
    if (card) {
        card->contact.problems.push_back(noEnd);
        visit(card->finish());
    }
}

std::string vcardText(const Contact& c, VCardVersion version) {
    const bool v4 = version == VCardVersion::V40;
    auto types = [&](const ContactMapping& m) {
        std::string t = m.types;
        if (v4)
            for (char& ch : t)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        return t;
    };
    std::string out = "BEGIN:VCARD\r\n";
    out += v4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
    out += std::string("PRODID:") + kProdId + "\r\n";
    if (!c.uid.empty()) addLine(out, "UID:" + escape(c.uid));
    if (!c.rev.empty()) addLine(out, "REV:" + c.rev);
    const std::string& family = c[Slot::FamilyName];
    const std::string& given = c[Slot::GivenName];
    const std::string& familyReading = c[Slot::FamilyReading];
    const std::string& givenReading = c[Slot::GivenReading];
    addLine(out, "FN:" + escape(family.empty() || given.empty() ? family + given
                                                                : family + "\u3000" + given));
    std::string n = "N";
    if (v4 && !(familyReading + givenReading).empty())
        n += ";SORT-AS=\"" + escape(familyReading) + "," + escape(givenReading) + "\"";
    addLine(out, n + ":" + escape(family) + ";" + escape(given) + ";;;");
    if (!familyReading.empty()) addLine(out, "X-PHONETIC-LAST-NAME:" + escape(familyReading));
    if (!givenReading.empty()) addLine(out, "X-PHONETIC-FIRST-NAME:" + escape(givenReading));
    if (!c[Slot::Company].empty() || !c[Slot::Department].empty())
        addLine(out, "ORG:" + escape(c[Slot::Company]) + ";" + escape(c[Slot::Department]));
    for (const Slot s : {Slot::CompanyReading, Slot::Title, Slot::Email, Slot::Url})
        if (!c[s].empty()) {
            const ContactMapping& m = mappingOf(s);
            addLine(out, std::string(m.property) +
                             (s == Slot::Email && !v4 ? ";TYPE=INTERNET" : "") + ":" +
                             escape(c[s]));
        }
    for (const bool work : {false, true}) {
        const Slot postal = work ? Slot::WorkPostal : Slot::HomePostal;
        const Slot line1 = work ? Slot::WorkLine1 : Slot::HomeLine1;
        const Slot line2 = work ? Slot::WorkLine2 : Slot::HomeLine2;
        if (c[postal].empty() && c[line1].empty() && c[line2].empty()) continue;
        addLine(out, "ADR;TYPE=" + types(mappingOf(postal)) + ":;" + escape(c[line2]) + ";" +
                         escape(c[line1]) + ";;;" + escape(c[postal]) + ";");
    }
    for (const ContactMapping& m : contactMapping())
        if (std::strcmp(m.property, "TEL") == 0 && !c[m.slot].empty())
            addLine(out,
                    "TEL;TYPE=" + types(m) + (v4 ? ";VALUE=text" : "") + ":" + escape(c[m.slot]));
    if (const std::string& date = c[Slot::Birthday]; !date.empty()) {
        std::string written = date;
        if (v4) {
            written.erase(
                std::remove(written.begin() + (date.starts_with("--") ? 2 : 0), written.end(), '-'),
                written.end());
        }
        addLine(out, "BDAY:" + written);
    }
    if (!c[Slot::Note].empty()) addLine(out, "NOTE:" + escape(c[Slot::Note]));
    if (!c[Slot::Categories].empty()) {
        std::string names;
        for (const std::string& name : splitValue(c[Slot::Categories], '\n'))
            names += (names.empty() ? "" : ",") + escape(name);
        addLine(out, "CATEGORIES:" + names);
    }
    if (const std::string& sex = c[Slot::Sex]; !sex.empty()) {
        if (v4)
            addLine(out, "GENDER:" + std::string(sex == "男"   ? "M"
                                                 : sex == "女" ? "F"
                                                               : ";" + escape(sex)));
        else
            addLine(out, "X-GENDER:" + escape(sex));
    }
    for (const ContactMapping& m : contactMapping())
        if (m.slot > Slot::Sex && !c[m.slot].empty())
            addLine(out, std::string(m.property) + ":" + escape(c[m.slot]));
    if (!c.check.empty()) addLine(out, "X-TEBO-CHECK:" + c.check);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const auto& [offset, bytes] : c.exact) {
        std::string hex;
        for (char b : bytes) {
            hex += kHex[static_cast<unsigned char>(b) >> 4];
            hex += kHex[static_cast<unsigned char>(b) & 15];
        }
        addLine(out, "X-TEBO-BYTES;X-OFFSET=" + std::to_string(offset) + ":" + hex);
    }
    out += "END:VCARD\r\n";
    return out;
}

}  // namespace tebo::output
