// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/memo.h"

#include <cstring>
#include <vector>

#include "store/datafile.h"
#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"
#include "teboutil/home.h"
#include "teboutil/sjis.h"

namespace tebo::card {

std::string_view MemoRecord::stamp() const {
    return {bytes.data() + kMemoStampOffset, store::kCreationStampWidth};
}
std::string_view MemoRecord::text() const {
    return sjis::fieldText(bytes.data() + kMemoTextOffset, kMemoTextWidth);
}
std::string_view MemoRecord::name() const {
    return sjis::fieldText(bytes.data() + kMemoNameOffset, kMemoNameWidth);
}

std::string memoFilePath(const std::string& home) { return joinPath(home, kMemoFileName); }

int findMemo(const std::string& memoPath, std::string_view stamp, MemoRecord* memo) {
    if (stamp.size() != store::kCreationStampWidth || !CHECKFILEEXIST(memoPath.c_str()))
        return kNoMemo;
    const uint32_t count = GETKENSU(memoPath.c_str(), kMemoRecordSize);
    constexpr uint16_t kBlock = 32;
    std::vector<MemoRecord> block(kBlock);
    for (uint32_t first = 0; first < count && first < 0x10000; first += kBlock) {
        const uint16_t got = FRGET2A(block.data(), kMemoRecordSize, static_cast<uint16_t>(first),
                                     kBlock, memoPath.c_str());
        for (uint16_t i = 0; i < got; ++i) {
            if (block[i].stamp() != stamp) continue;
            if (memo) *memo = block[i];
            return static_cast<int>(first + i);
        }
        if (got < kBlock) break;
    }
    return kNoMemo;
}

int putMemo(const std::string& memoPath, int index, const MemoRecord& memo, std::string* error) {
    const int at =
        index >= 0 ? index : static_cast<int>(GETKENSU(memoPath.c_str(), kMemoRecordSize));
    if (at >= store::kMaxRecords || FRPUT2A(memo.bytes.data(), kMemoRecordSize,
                                            static_cast<uint16_t>(at), 1, memoPath.c_str()) != 1) {
        if (error) *error = "「" + memoPath + "」に書き込めませんでした。";
        return kNoMemo;
    }
    return at;
}

bool removeMemo(const std::string& memoPath, int index, std::string* error) {
    const uint32_t size = GETFILESIZE2(memoPath.c_str());
    const uint64_t at = static_cast<uint64_t>(index) * kMemoRecordSize;
    if (index < 0 || at + kMemoRecordSize > size) {
        if (error) *error = "「" + memoPath + "」に書き込めませんでした。";
        return false;
    }
    std::string bytes(size, '\0');
    // One read of the whole file: FRGET2A moves at most 64 KiB, so whole memo blocks are read.
    size_t got = 0;
    while (got < size) {
        const uint32_t records = std::min<uint32_t>((size - got) / kMemoRecordSize, 32);
        if (records == 0) break;
        const uint16_t n = FRGET2A(bytes.data() + got, kMemoRecordSize,
                                   static_cast<uint16_t>(got / kMemoRecordSize),
                                   static_cast<uint16_t>(records), memoPath.c_str());
        got += static_cast<size_t>(n) * kMemoRecordSize;
        if (n < records) break;
    }
    if (got < at + kMemoRecordSize) {
        if (error) *error = "「" + memoPath + "」を読み込めませんでした。";
        return false;
    }
    bytes.resize(got);
    bytes.erase(static_cast<size_t>(at), kMemoRecordSize);
    return replaceFileAtomically(memoPath, bytes, error);
}

QString memoTextForEdit(std::string_view stored) {
    return sjis::toQString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::optional<std::string> memoTextFromEdit(const QString& edited, std::string_view stored,
                                            QString* badChar) {
    if (edited == memoTextForEdit(stored)) return std::string(stored);
    QString text = edited;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return sjis::fromQString(text, badChar);
}

bool MemoEdit::open(const std::string& home, const std::string& dataPath, int index) {
    m_memoPath = memoFilePath(home);
    m_dataPath = dataPath;
    m_index = index;
    m_erased = false;
    if (!store::ReadRecord(dataPath, index, m_record)) return false;
    store::StampNewRecord(m_record);
    const std::string_view stamp(m_record.data() + store::offset::kCreationStamp,
                                 store::kCreationStampWidth);
    m_memo = MemoRecord{};
    m_memoIndex = findMemo(m_memoPath, stamp, &m_memo);
    if (m_memoIndex == kNoMemo) m_memo = MemoRecord{};
    std::memcpy(m_memo.bytes.data() + kMemoStampOffset, stamp.data(), stamp.size());
    std::memcpy(m_memo.bytes.data() + kMemoNameOffset, m_record.data() + store::field::kName.offset,
                kMemoNameWidth);
    return true;
}

bool MemoEdit::differs(std::string_view text) const {
    return text.substr(0, sjis::cutLength(text, kMemoTextWidth)) != storedText();
}

bool MemoEdit::erase(std::string* error) {
    if (m_memoIndex == kNoMemo) return false;
    if (!removeMemo(m_memoPath, m_memoIndex, error)) return false;
    m_memoIndex = kNoMemo;
    m_erased = true;
    return true;
}

bool MemoEdit::finish(bool changed, std::string_view text, std::string* error) {
    if (!changed) return true;
    if (!m_erased) {
        sjis::setFieldText(m_memo.bytes.data() + kMemoTextOffset, kMemoTextWidth, text);
        const int at = putMemo(m_memoPath, m_memoIndex, m_memo, error);
        if (at == kNoMemo) return false;
        m_memoIndex = at;
    }
    m_record.setByte(store::offset::kMemoFlag, m_erased ? 0 : 1);
    return store::WriteRecord(m_dataPath, m_index, m_record, error);
}

}  // namespace tebo::card
