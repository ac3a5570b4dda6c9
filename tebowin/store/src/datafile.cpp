// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datafile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "teboutil/atomicfile.h"
#include "teboutil/clock.h"
#include "teboutil/fileio.h"

namespace tebo::store {
namespace {

constexpr uint16_t kSize = static_cast<uint16_t>(kRecordSize);
// Records moved per block when a whole file is read.
constexpr int kBlockRecords = 63;

std::string writeFailure(const std::string& path) {
    return "「" + path + "」に書き込めませんでした。" + systemErrorText(errno ? errno : EIO);
}

std::string tooMany() { return "1つのデータファイルに登録できるのは32767件までです。"; }

}  // namespace

int16_t CountRecords(const std::string& path) {
    const uint32_t n = GETKENSU(path.c_str(), kSize);
    return static_cast<int16_t>(n > static_cast<uint32_t>(kMaxRecords) ? kMaxRecords : n);
}

bool ReadRecord(const std::string& path, int index, Record& record) {
    if (index < 0 || index >= kMaxRecords) return false;
    if (FRGET2A(record.data(), kSize, static_cast<uint16_t>(index), 1, path.c_str()) == 1)
        return true;
    // The old rule opens for reading and writing; a file the user may only read (another
    // user's, or on a read-only medium) is still read rather than shown as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = FRGET1A(record.data(), kSize, static_cast<uint16_t>(index), 1, fd) == 1;
    ::close(fd);
    return read;
}

bool WriteRecord(const std::string& path, int index, const Record& record, std::string* error) {
    if (index < 0 || index >= kMaxRecords) {
        if (error) *error = tooMany();
        return false;
    }
    errno = 0;
    if (FRPUT2A(record.data(), kSize, static_cast<uint16_t>(index), 1, path.c_str()) == 1)
        return true;
    if (error) *error = writeFailure(path);
    return false;
}

bool AppendRecord(const std::string& path, const Record& record, std::string* error) {
    const uint32_t count = GETKENSU(path.c_str(), kSize);
    if (count >= static_cast<uint32_t>(kMaxRecords)) {
        if (error) *error = tooMany();
        return false;
    }
    return WriteRecord(path, static_cast<int>(count), record, error);
}

void StampNewRecord(Record& record) {
    if (record.byte(offset::kSignature) == 0)
        std::memcpy(record.data() + offset::kSignature, kSignature.data(), kSignatureWidth);
    if (record.byte(offset::kCreationStamp) == 0) {
        const std::string stamp = timeStamp(now());
        std::memcpy(record.data() + offset::kCreationStamp, stamp.data(), kCreationStampWidth);
    }
}

void TouchRecord(Record& record) {
    const std::string stamp = timeStamp(now());
    std::memcpy(record.data() + offset::kUpdateStamp, stamp.data(), kUpdateStampWidth);
}

bool forEachRecord(const std::string& path,
                   const std::function<bool(int index, const Record& record)>& visit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<Record> block(kBlockRecords);
    int index = 0;
    bool go = true, failed = false;
    while (go && index < kMaxRecords) {
        errno = 0;
        const uint16_t got = FRGET1A(block.data(), kSize, static_cast<uint16_t>(index),
                                     kBlockRecords, fd);
        // A short block is the end of the file, unless the system reported an error.
        failed = got < kBlockRecords && errno != 0;
        for (uint16_t i = 0; go && i < got && index < kMaxRecords; ++i) go = visit(index++, block[i]);
        if (got < kBlockRecords) break;
    }
    ::close(fd);
    return !failed;
}

int FindByCreationStamp(const std::string& path, const Record& record, int fallback) {
    int found = fallback;
    forEachRecord(path, [&](int index, const Record& r) {
        if (std::memcmp(r.data() + offset::kCreationStamp, record.data() + offset::kCreationStamp,
                        kCreationStampWidth) != 0)
            return true;
        found = index;
        return false;
    });
    return found;
}

bool CompactFile(const std::string& path, int n, const CompactOptions& options,
                 std::string* error) {
    // The old pass rewrote the file in place, so a crash half-way left records doubled or
    // lost. The kept records now go into a new file that replaces the old one in one step.
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        if (error) *error = "「" + path + "」を開けません。" + systemErrorText(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "「" + path + "」を開けません。" + systemErrorText(errno);
        return false;
    }
    int readError = 0;
    int dropped = 0;
    const bool replaced = replaceFileAtomically(
        path,
        [&](FileSink& sink) {
            std::vector<Record> block(kBlockRecords);
            int r = 0;
            while (r < n) {
                const auto want = static_cast<uint16_t>(std::min(kBlockRecords, n - r));
                errno = 0;
                const uint16_t got = FRGET1A(block.data(), kSize, static_cast<uint16_t>(r), want, fd);
                if (got < want && errno != 0) {
                    readError = errno;  // a read error must not pass for the end of the file
                    return false;
                }
                for (uint16_t i = 0; i < got; ++i) {
                    if (block[i].byte(offset::kState) == kStateMarkedForRemoval) {
                        ++dropped;
                        continue;
                    }
                    if (!sink.write(block[i].data(), kRecordSize)) return false;
                }
                if (got < want) break;
                r += got;
            }
            return true;
        },
        error);
    ::close(fd);
    if (readError && error)
        *error = "「" + path + "」を読めませんでした。" + systemErrorText(readError);
    if (replaced && options.onDropped)
        for (int i = 0; i < dropped; ++i) options.onDropped();
    return replaced;
}

}  // namespace tebo::store
