// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/kenall.h"

#include <fcntl.h>

#include <cerrno>
#include <functional>

#include "teboutil/sjis.h"
#include "tebozip/dictionary.h"
#include "tebozip/lookupfile.h"

namespace tebo::zip {
namespace {

constexpr size_t kBlock = 1 << 16;
constexpr int kColumns = 15;
constexpr int64_t kProgressRows = 500;

// Whether text is UTF-8 with at least one non-ASCII character; a sequence cut by the end of
// the block counts as valid.
bool looksUtf8(std::string_view text) {
    bool wide = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (n == 0 || c > 0xF4) return false;
        for (size_t k = 1; k < n; ++k) {
            if (i + k >= text.size()) return true;
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        wide = true;
        i += n;
    }
    return wide;
}

// Splits a CSV row into fields, which are reused from row to row so that reading allocates
// nothing once they have grown: fields separated by commas, each possibly in double quotes,
// where two double quotes stand for one. Returns the number of fields (at most max; further
// ones are counted but not kept).
size_t splitRow(std::string_view line, std::string* fields, size_t max) {
    size_t n = 0;
    fields[0].clear();
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        // The run of plain bytes up to the next quote (or, outside quotes, comma) is copied
        // in one piece.
        const size_t stop = quoted ? line.find('"', i) : line.find_first_of("\",", i);
        const size_t end = stop == std::string_view::npos ? line.size() : stop;
        if (n < max) fields[n].append(line.substr(i, end - i));
        if (end == line.size()) break;
        i = end + 1;
        if (line[end] == ',') {
            if (++n < max) fields[n].clear();
        } else if (!quoted) {
            quoted = true;
        } else if (i < line.size() && line[i] == '"') {
            if (n < max) fields[n] += '"';  // two quotes inside quotes stand for one
            ++i;
        } else {
            quoted = false;
        }
    }
    return n + 1;
}

// Whether text is well-formed Shift-JIS: every lead byte followed by a trail byte (0x40 to
// 0xFC but 0x7F), and no byte that starts no character.
bool wellFormedSjis(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (sjis::isLeadByte(c)) {
            if (++i >= text.size()) return false;
            const auto t = static_cast<unsigned char>(text[i]);
            if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        } else if (c == 0x80 || c == 0xA0 || c >= 0xFD || (c < 0x20 && c != '\t')) {
            return false;
        }
    }
    return true;
}

// Whether the cp932 text holds the double-byte character ch, looked for at character
// boundaries only.
bool holds(std::string_view text, std::string_view ch) {
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, ch.size(), ch) == 0) return true;
        i += sjis::isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return false;
}

}  // namespace

KenAllReader::KenAllReader(const std::string& path) : m_path(path) {
    m_slots.assign(1 << 18, 0);
    const OpenedFile opened = openExistingFile(path, O_RDONLY);
    m_fd = opened.file;
    m_openError = opened.error;
    if (opened.ok()) {
        const FileSize size = fileSize(m_fd);
        m_size = size.ok() ? size.bytes : 0;
    }
}

KenAllReader::~KenAllReader() {
    if (m_fd != HFILE_ERROR) FILECLOSE(m_fd);
}

std::string KenAllReader::rowError(const std::string& what) const {
    return "「" + m_path + "」の " + std::to_string(m_line) + " 行目: " + what;
}

bool KenAllReader::fill(std::string* error) {
    if (m_at > 0) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    const size_t had = m_buffer.size();
    m_buffer.resize(had + kBlock);
    const long long got = readAt(m_fd, m_buffer.data() + had, kBlock, m_offset);
    if (got < 0) {
        m_buffer.resize(had);
        *error = fileError(m_path, "読む", errno);
        return false;
    }
    m_buffer.resize(had + static_cast<size_t>(got));
    m_offset += static_cast<uint64_t>(got);
    if (got == 0) m_eof = true;
    return true;
}

bool KenAllReader::readLine(std::string* line, std::string* error) {
    for (;;) {
        const size_t end = m_buffer.find('\n', m_at);
        if (end != std::string::npos || (m_eof && m_at < m_buffer.size())) {
            const size_t stop = end == std::string::npos ? m_buffer.size() : end;
            ++m_line;
            if (stop - m_at > kKenAllLineMax) {
                *error = rowError("行が長すぎます。KEN_ALL.CSV の形式ではありません。");
                return false;
            }
            line->assign(m_buffer, m_at, stop - m_at);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            m_at = end == std::string::npos ? m_buffer.size() : end + 1;
            return true;
        }
        if (m_eof) return false;
        if (m_buffer.size() - m_at > kKenAllLineMax) {
            ++m_line;
            *error = rowError("行が長すぎます。KEN_ALL.CSV の形式ではありません。");
            return false;
        }
        if (!fill(error)) return false;
    }
}

bool KenAllReader::next(KenAllEntry* entry, std::string* error) {
    error->clear();
    if (m_fd == HFILE_ERROR) {
        *error = fileError(m_path, "開く", m_openError);
        return false;
    }
    if (!m_started) {
        m_started = true;
        if (!fill(error)) return false;
        if (m_buffer.starts_with("\xEF\xBB\xBF")) {
            m_utf8 = true;
            m_at = 3;
        } else {
            m_utf8 = looksUtf8(m_buffer);
        }
    }
    static const std::string open = sjis::lit("（"), close = sjis::lit("）");
    static const std::string elsewhere = sjis::lit("以下に掲載がない場合");
    std::string line;
    for (;;) {
        std::string code, address;
        if (m_held) {
            m_held = false;
            line = std::move(m_heldLine);
        } else if (!readLine(&line, error)) {
            if (!error->empty() || !m_pending) return false;
            // The list ended inside a town: what was gathered is the entry.
            m_pending = false;
            code = m_pendingCode;
            address = std::move(m_pendingAddress);
        }
        if (code.empty()) {
            if (line.empty()) continue;
            std::string* f = m_fields.data();
            const size_t columns = splitRow(line, f, m_fields.size());
            if (columns != kColumns) {
                *error =
                    rowError("列が " + std::to_string(columns) + " 個あります。15 個のはずです。");
                return false;
            }
            const std::string& digits = f[2];
            if (digits.size() != 7 || digits.find_first_not_of("0123456789") != std::string::npos) {
                *error = rowError("郵便番号が7桁の数字ではありません。");
                return false;
            }
            std::string texts[3] = {f[6], f[7], f[8]};
            for (std::string& t : texts) {
                if (m_utf8) {
                    auto converted = sjis::fromUtf8(t);
                    if (!converted) {
                        *error = rowError("シフトJISにない文字があります。");
                        return false;
                    }
                    t = std::move(*converted);
                } else if (!wellFormedSjis(t)) {
                    *error = rowError("シフトJISとして読めません。");
                    return false;
                }
            }
            const std::string rowCode = digits.substr(0, 3) + "-" + digits.substr(3);
            std::string& town = texts[2];
            if (m_pending && rowCode == m_pendingCode) {
                // A continuation row of the open town.
                m_pendingAddress += town;
                if (!holds(town, close)) continue;
                m_pending = false;
                code = rowCode;
                address = std::move(m_pendingAddress);
            } else if (m_pending) {
                // A new code while a town was open: the open town ends here unclosed, and
                // this row is read again for the next entry.
                m_pending = false;
                m_held = true;
                m_heldLine = line;
                code = m_pendingCode;
                address = std::move(m_pendingAddress);
            } else {
                if (town == elsewhere) town.clear();
                address = texts[0] + texts[1] + town;
                if (holds(town, open) && !holds(town, close)) {
                    m_pending = true;
                    m_pendingCode = rowCode;
                    m_pendingAddress = std::move(address);
                    continue;
                }
                code = rowCode;
            }
        }
        address.resize(sjis::cutLength(address, kAddressWidth));
        std::string key = code;
        key += '\0';
        key += address;
        if (!firstTime(key)) continue;
        entry->code = std::move(code);
        entry->address = std::move(address);
        return true;
    }
}

bool KenAllReader::firstTime(std::string_view key) {
    const size_t hash = std::hash<std::string_view>{}(key);
    if ((m_seenCount + 1) * 2 > m_slots.size()) {
        // Grow: place every key again in a table twice as large.
        std::vector<uint32_t> old;
        old.swap(m_slots);
        m_slots.assign(old.size() * 2, 0);
        m_seenCount = 0;
        const std::string keys = std::move(m_keys);
        m_keys.clear();
        for (uint32_t at : old)
            if (at)
                firstTime(
                    std::string_view(keys).substr(at, static_cast<unsigned char>(keys[at - 1])));
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t at = m_slots[i];
        if (at == 0) {
            m_keys += static_cast<char>(key.size());
            m_slots[i] = static_cast<uint32_t>(m_keys.size());
            m_keys.append(key);
            ++m_seenCount;
            return true;
        }
        if (static_cast<unsigned char>(m_keys[at - 1]) == key.size() &&
            std::string_view(m_keys).substr(at, key.size()) == key)
            return false;
    }
}

KenAllOutcome importKenAll(const std::string& csvPath, const std::string& outPath,
                           const std::function<bool(uint64_t done, uint64_t total)>& progress,
                           int64_t* entries, std::string* error) {
    KenAllReader reader(csvPath);
    int64_t written = 0;
    bool cancelled = false;
    int64_t lastReport = 0;
    const bool ok = writeLookupDictionary(
        outPath,
        [&](LookupRecord& r, std::string* failure) {
            KenAllEntry e;
            if (!reader.next(&e, failure)) return false;
            if (progress && reader.rows() - lastReport >= kProgressRows) {
                lastReport = reader.rows();
                if (!progress(reader.bytesRead(), reader.size())) {
                    cancelled = true;
                    *failure = "取り消しました。";
                    return false;
                }
            }
            r = lookupEntry(e.code, e.address, 0);
            ++written;
            return true;
        },
        error);
    if (entries) *entries = ok ? written : 0;
    if (ok) return KenAllOutcome::Done;
    return cancelled ? KenAllOutcome::Cancelled : KenAllOutcome::Failed;
}

}  // namespace tebo::zip
