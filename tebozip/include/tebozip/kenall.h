// SPDX-License-Identifier: GPL-3.0-or-later
// The national postal-code list "KEN_ALL.CSV" (Shift-JIS or UTF-8, 15 columns a row) read as
// lookup entries, and the lookup dictionary written from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "teboutil/fileio.h"

namespace tebo::zip {

// The rules of the list as read here:
//  1. Column 3 is the seven-digit code, written "123-4567"; columns 7, 8 and 9 are the
//     prefecture, the city and the town, joined into the address.
//  2. A town written over several rows (a "（" opened and not yet closed) is joined from the
//     rows of the same code until the "）" closes.
//  3. The notes of the town are dropped and a building's floor kept (appendTownWithoutNotes in
//     kennotes.h); "以下に掲載がない場合" stands for the city as a whole.
//  4. An address longer than 40 bytes is shortened at a word-like boundary
//     (shortenedLength in kennotes.h) and listed among the shortened entries.
//  5. A file that begins with a UTF-8 byte-order mark, or whose first block is valid UTF-8
//     with non-ASCII text, is UTF-8; any other is Shift-JIS.
//  6. Each code and address is one entry, however many rows give it; different codes are
//     different entries, even where their addresses read the same.
//  7. The file is read in blocks, row by row; a row longer than kKenAllLineMax bytes, a row
//     without 15 columns, a code that is not seven digits and text that is not valid in its
//     encoding stop the reading with the row's number.
inline constexpr size_t kKenAllLineMax = 4096;

struct KenAllEntry {
    std::string code;     // "123-4567"
    std::string address;  // cp932, at most 40 bytes
};

// An entry whose address was shortened to fit: its code, the address in full and as kept.
struct ShortenedEntry {
    std::string code;
    std::string full;
    std::string kept;
};

class KenAllReader {
  public:
    explicit KenAllReader(const std::string& path);
    ~KenAllReader();
    KenAllReader(const KenAllReader&) = delete;
    KenAllReader& operator=(const KenAllReader&) = delete;

    // False with error empty at the end of the list, or with the reason.
    bool next(KenAllEntry* entry, std::string* error);
    uint64_t bytesRead() const { return m_offset; }
    uint64_t size() const { return m_size; }
    int64_t rows() const { return m_line; }
    // The entries handed out so far whose address was shortened, in their order.
    const std::vector<ShortenedEntry>& shortened() const { return m_shortened; }

  private:
    // The next row, without its line end: a view into the buffer, valid until the next read.
    bool readLine(std::string_view* line, std::string* error);
    bool fill(std::string* error);
    std::string rowError(const std::string& what) const;
    // Splits and checks a row into m_rowCodeBytes and m_row (prefecture, city, town).
    bool parseRow(std::string_view line, std::string* error);
    // Makes the entry of a whole town; false when that code and address came before.
    bool finishTown(std::string_view code, std::string_view prefecture, std::string_view city,
                    std::string_view town, KenAllEntry* entry);

    std::string m_path;
    HFILE m_fd = HFILE_ERROR;
    int m_openError = 0;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;  // bytes of the file read into the buffer so far
    std::string m_buffer;
    size_t m_at = 0;
    bool m_eof = false;
    bool m_started = false;
    bool m_utf8 = false;
    int64_t m_line = 0;
    std::array<char, 8> m_rowCodeBytes{};
    std::array<std::string_view, 3> m_row;
    std::array<std::string, 3> m_converted;  // the row's texts converted from UTF-8
    std::string m_address;                   // a shortened address in full
    // A town opened by "（" and not yet closed, with its code, prefecture and city, and how
    // many "（" are still open.
    bool m_pending = false;
    int m_depth = 0;
    std::string m_pendingCode;
    std::string m_pendingPrefix;
    std::string m_pendingTown;
    // A row read past the end of an unclosed town, to be read again.
    bool m_held = false;
    std::string m_heldLine;
    // True the first time a key (address, NUL, code) is seen; the key is the last one in
    // m_keys, which the caller takes back when it was seen before. The keys are kept one after
    // the other in m_keys, each after its length byte, and found by an open-addressing table
    // of their offsets. A key can only repeat one of its own group (its first groupLength
    // bytes, the prefecture and city), and the list gives the rows of a city one after the
    // other: so the table holds the keys of the current city alone, small enough to stay in
    // the cache, until a city comes back after others; from then on it holds all keys.
    bool firstTime(size_t at, size_t groupLength);  // the key at offset at of m_keys
    struct KeyTable {
        std::vector<uint64_t> cells;  // upper half of the hash, offset in m_keys + 1; 0 free
        std::vector<uint32_t> used;   // the cells taken, to empty them quickly
        size_t count = 0;
        void clear();
    };
    bool seen(const KeyTable& table, std::string_view key, size_t hash) const;
    // Puts the key at offset at of m_keys, of that hash, into the table, growing it.
    void insertKey(KeyTable& table, size_t at, size_t hash);
    std::string_view keyAt(size_t at) const;
    std::string m_keys;
    KeyTable m_table;
    bool m_hasGroup = false;
    std::string m_group;  // the group of the keys in m_table, unless m_global
    std::unordered_set<std::string> m_closedGroups;
    bool m_global = false;
    std::array<std::string_view, 15> m_fields;  // the columns of the row being read
    std::array<std::string, 15> m_storage;      // columns that had quotes taken out
    std::vector<ShortenedEntry> m_shortened;
};

enum class KenAllOutcome { Done, Cancelled, Failed };

// Writes the lookup dictionary at outPath from the list at csvPath by one atomic replace.
// progress (when given) is called every few hundred rows with the bytes read and the file's
// size and returns false to cancel; entries receives the number of entries written and
// shortened (when given) the entries whose address was shortened. A failure or a cancel
// leaves outPath as it was.
[[nodiscard]] KenAllOutcome importKenAll(
    const std::string& csvPath, const std::string& outPath,
    const std::function<bool(uint64_t done, uint64_t total)>& progress, int64_t* entries,
    std::string* error, std::vector<ShortenedEntry>* shortened = nullptr);

// The line that ends an import: "40バイトに収まらず短くした住所: N件" (UTF-8).
std::string shortenedLine(size_t count);
// The report of the shortened entries, UTF-8, one a line: code, a tab, the address as kept,
// a tab, the address in full.
std::string shortenedReport(const std::vector<ShortenedEntry>& shortened);

}  // namespace tebo::zip
