// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/addresscode.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "teboutil/fileio.h"
#include "teboutil/sjis.h"
#include "tebozip/jigyosyo.h"

namespace tebo::zip {
namespace {

constexpr size_t kChunkRecords = 1024;

bool isOneOf(std::string_view ch, std::initializer_list<const char*> utf8) {
    for (const char* u : utf8) {
        static thread_local std::string bytes;
        bytes = sjis::lit(u);
        if (ch == bytes) return true;
    }
    return false;
}

// The part of the typed address an entry's address fits (rule 1): its length, 0 for none.
size_t fitLength(std::string_view entry, std::string_view typed) {
    if (entry.empty()) return 0;
    if (typed.starts_with(entry)) return entry.size();
    const size_t p = prefectureLength(entry);
    if (p > 0 && p < entry.size() && typed.starts_with(entry.substr(p))) return entry.size() - p;
    return 0;
}

// Whether the entry's address begins with the typed address (rule 2).
bool beginsWith(std::string_view entry, std::string_view typed) {
    if (typed.empty()) return false;
    if (entry.starts_with(typed)) return true;
    const size_t p = prefectureLength(entry);
    return p > 0 && entry.substr(p).starts_with(typed);
}

bool isAddressEntry(const LookupRecord& r) { return lookupCompany(r).empty(); }

uint32_t codeKey(std::string_view digits) {
    uint32_t k = 0;
    for (char c : digits) k = k * 10 + static_cast<uint32_t>(c - '0');
    return k;
}

}  // namespace

bool addressAgrees(std::string_view entry, std::string_view typed) {
    return fitLength(entry, typed) > 0 || beginsWith(entry, typed);
}

size_t prefectureLength(std::string_view a) {
    auto lead = [&](size_t i) {
        return i < a.size() && sjis::isLeadByte(static_cast<unsigned char>(a[i]));
    };
    if (!lead(0) || !lead(2) || !lead(4)) return 0;
    if (a.size() >= 6 && isOneOf(a.substr(4, 2), {"都", "道", "府", "県"})) return 6;
    if (lead(6) && a.size() >= 8 && isOneOf(a.substr(6, 2), {"県"})) return 8;
    return 0;
}

std::string codeDigits(std::string_view code) {
    static const std::string mark = sjis::lit("〒"), wideMinus = sjis::lit("－");
    static const std::string wideZero = sjis::lit("０");
    if (code.starts_with(mark)) code.remove_prefix(mark.size());
    std::string digits;
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++i;
        } else if (c == '-' || c == ' ') {
            ++i;
        } else if (code.substr(i, 2) == wideMinus) {
            i += 2;
        } else if (i + 1 < code.size() && c == wideZero[0] &&
                   static_cast<unsigned char>(code[i + 1]) >=
                       static_cast<unsigned char>(wideZero[1]) &&
                   static_cast<unsigned char>(code[i + 1]) <=
                       static_cast<unsigned char>(wideZero[1]) + 9) {
            digits += static_cast<char>('0' + (code[i + 1] - wideZero[1]));
            i += 2;
        } else {
            return {};
        }
    }
    return digits.size() == 7 ? digits : std::string();
}

std::optional<std::vector<LookupHit>> codesForAddress(const std::string& path,
                                                      std::string_view address,
                                                      std::string* error) {
    const OpenedFile opened = openExistingFile(path, O_RDONLY);
    if (!opened.ok()) {
        if (error) *error = fileError(path, "開く", opened.error);
        return std::nullopt;
    }
    std::vector<LookupHit> best, begun;
    size_t bestLength = 0;
    const size_t chunkBytes = kChunkRecords * kLookupRecordSize;
    std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    bool failed = false;
    // Record 0 is the header; entries follow.
    for (uint64_t first = 0;;) {
        const long long got =
            readAt(opened.file, chunk.get(), chunkBytes, first * kLookupRecordSize);
        if (got < 0) {
            if (error) *error = fileError(path, "読む", errno);
            failed = true;
            break;
        }
        const size_t records = static_cast<size_t>(got) / kLookupRecordSize;
        for (size_t i = first == 0 ? 1 : 0; i < records; ++i) {
            const char* r = chunk.get() + i * kLookupRecordSize;
            if (r[kLookupCompanyOffset] != '\0') continue;  // a business entry
            const std::string_view entry = sjis::fieldText(r + kLookupAddressOffset, kAddressWidth);
            const size_t fit = fitLength(entry, address);
            if (fit == 0) {
                if (bestLength == 0 && beginsWith(entry, address)) {
                    LookupHit& h = begun.emplace_back();
                    h.index = static_cast<int64_t>(first + i);
                    std::memcpy(h.record.data(), r, kLookupRecordSize);
                }
                continue;
            }
            if (fit < bestLength) continue;
            if (fit > bestLength) {
                best.clear();
                begun.clear();
                bestLength = fit;
            }
            LookupHit& h = best.emplace_back();
            h.index = static_cast<int64_t>(first + i);
            std::memcpy(h.record.data(), r, kLookupRecordSize);
        }
        if (records < kChunkRecords) break;
        first += records;
    }
    FILECLOSE(opened.file);
    if (failed) return std::nullopt;
    return bestLength > 0 ? best : begun;
}

AddressIndex::AddressIndex(std::vector<LookupRecord> records) : m_records(std::move(records)) {
    m_byCode.reserve(m_records.size());
    m_byAddress.reserve(m_records.size() * 2);
    m_sorted.reserve(m_records.size() * 2);
    for (uint32_t i = 0; i < m_records.size(); ++i) {
        const LookupRecord& r = m_records[i];
        const std::string digits = codeDigits(lookupCode(r));
        if (!digits.empty()) m_byCode[codeKey(digits)].push_back(i);
        if (!isAddressEntry(r)) continue;
        const std::string_view a = lookupAddress(r);
        if (a.empty()) continue;
        m_byAddress[a].push_back(i);
        m_sorted.emplace_back(a, i);
        const size_t p = prefectureLength(a);
        if (p > 0 && p < a.size()) {
            m_byAddress[a.substr(p)].push_back(i);
            m_sorted.emplace_back(a.substr(p), i);
        }
    }
    std::sort(m_sorted.begin(), m_sorted.end());
}

std::span<const uint32_t> AddressIndex::entriesOfCode(std::string_view digits) const {
    if (digits.size() != 7) return {};
    const auto it = m_byCode.find(codeKey(digits));
    if (it == m_byCode.end()) return {};
    return it->second;
}

std::vector<uint32_t> AddressIndex::candidates(std::string_view address) const {
    std::vector<uint32_t> out;
    // The longest fitting part first: every cut of the address between two characters.
    std::vector<size_t> cuts;
    for (size_t i = 0; i < address.size();) {
        i += sjis::isLeadByte(static_cast<unsigned char>(address[i])) ? 2 : 1;
        cuts.push_back(std::min(i, address.size()));
    }
    for (auto c = cuts.rbegin(); c != cuts.rend() && out.empty(); ++c) {
        const auto it = m_byAddress.find(address.substr(0, *c));
        if (it != m_byAddress.end()) out = it->second;
    }
    if (out.empty() && !address.empty()) {
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(),
                                   std::pair<std::string_view, uint32_t>(address, 0));
        for (; it != m_sorted.end() && it->first.starts_with(address); ++it)
            out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace tebo::zip
