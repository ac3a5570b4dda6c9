// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/kenall.h"

#include <fcntl.h>

#include <cerrno>
#include <functional>

#include "teboutil/sjis.h"
#include "tebozip/dictionary.h"
#include "tebozip/kennotes.h"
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

// How many more "（" than "）" the cp932 text holds, counted at character boundaries: above
// zero, the town goes on in the next row.
int depthChange(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x81 && i + 1 < text.size()) {
            if (text[i + 1] == '\x69') ++depth;
            if (text[i + 1] == '\x6A') --depth;
        }
        i += sjis::isLeadByte(c) ? 2 : 1;
    }
    return depth;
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

bool KenAllReader::parseRow(const std::string& line, std::string* error) {
    std::string* f = m_fields.data();
    const size_t columns = splitRow(line, f, m_fields.size());
    if (columns != kColumns) {
        *error = rowError("列が " + std::to_string(columns) + " 個あります。15 個のはずです。");
        return false;
    }
    const std::string& digits = f[2];
    if (digits.size() != 7 || digits.find_first_not_of("0123456789") != std::string::npos) {
        *error = rowError("郵便番号が7桁の数字ではありません。");
        return false;
    }
    for (size_t column : {6, 7, 8}) {
        std::string& t = f[column];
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
    m_rowCode.assign(digits, 0, 3);
    m_rowCode += '-';
    m_rowCode.append(digits, 3);
    m_rowPrefix = f[6];
    m_rowPrefix += f[7];
    m_rowTown.swap(f[8]);
    return true;
}

bool KenAllReader::finishTown(const std::string& code, const std::string& prefix,
                              const std::string& town, KenAllEntry* entry) {
    std::string address = prefix + townWithoutNotes(town);
    const size_t keep = shortenedLength(address, prefix.size(), kAddressWidth);
    std::string key = code;
    key += '\0';
    key.append(address, 0, keep);
    if (!firstTime(key)) return false;
    if (keep < address.size()) m_shortened.push_back({code, address, address.substr(0, keep)});
    address.resize(keep);
    entry->code = code;
    entry->address = std::move(address);
    return true;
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
    std::string line;
    for (;;) {
        if (m_held) {
            m_held = false;
            line.swap(m_heldLine);
        } else if (!readLine(&line, error)) {
            if (!error->empty() || !m_pending) return false;
            // The list ended inside a town: what was gathered is the town.
            m_pending = false;
            if (finishTown(m_pendingCode, m_pendingPrefix, m_pendingTown, entry)) return true;
            continue;
        }
        if (line.empty()) continue;
        if (!parseRow(line, error)) return false;
        if (m_pending && m_rowCode == m_pendingCode) {
            // A continuation row of the open town.
            m_pendingTown += m_rowTown;
            m_depth += depthChange(m_rowTown);
            if (m_depth > 0) continue;
            m_pending = false;
            if (finishTown(m_pendingCode, m_pendingPrefix, m_pendingTown, entry)) return true;
        } else if (m_pending) {
            // A new code while a town was open: the open town ends here unclosed, and this
            // row is read again for the next entry.
            m_pending = false;
            m_held = true;
            m_heldLine.swap(line);
            if (finishTown(m_pendingCode, m_pendingPrefix, m_pendingTown, entry)) return true;
        } else if (const int depth = depthChange(m_rowTown); depth > 0) {
            m_pending = true;
            m_depth = depth;
            m_pendingCode = m_rowCode;
            m_pendingPrefix = m_rowPrefix;
            m_pendingTown = m_rowTown;
        } else if (finishTown(m_rowCode, m_rowPrefix, m_rowTown, entry)) {
            return true;
        }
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
                           int64_t* entries, std::string* error,
                           std::vector<ShortenedEntry>* shortened) {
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
    if (shortened) *shortened = ok ? reader.shortened() : std::vector<ShortenedEntry>{};
    if (ok) return KenAllOutcome::Done;
    return cancelled ? KenAllOutcome::Cancelled : KenAllOutcome::Failed;
}

std::string shortenedLine(size_t count) {
    return "40バイトに収まらず短くした住所: " + std::to_string(count) + "件";
}

std::string shortenedReport(const std::vector<ShortenedEntry>& shortened) {
    std::string out;
    for (const ShortenedEntry& e : shortened)
        out += e.code + "\t" + sjis::toUtf8Lossy(e.kept) + "\t" + sjis::toUtf8Lossy(e.full) + "\n";
    return out;
}

}  // namespace tebo::zip
