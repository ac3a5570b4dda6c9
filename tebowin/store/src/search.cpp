// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "store/fold.h"
#include "store/record.h"
#include "teboutil/sjis.h"

namespace tebo::store {
namespace {

// Records per read of the search: large enough for few system calls, small enough to stay
// in the processor's cache while it is searched.
constexpr int kSearchChunkRecords = 256;
// Records per read of the reading step, which usually stops after a few records.
constexpr int kStepChunkRecords = 32;

constexpr int kNameOffset = field::kName.offset;
constexpr int kNameWidth = field::kName.width;
constexpr int kMarkOffset = field::kCategory.offset;
constexpr int kReadingOffset = field::kReading.offset;

// A file opened for reading only; it is never created.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path) {
        do {
            // Without waiting: a FIFO is refused below, never read.
            m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        } while (m_fd < 0 && errno == EINTR);
        struct stat st {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_count = static_cast<int>(
                std::min<off_t>(st.st_size / static_cast<off_t>(kRecordSize), kMaxRecords));
    }
    ~ReadOnlyFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int count() const { return m_count; }

    // Reads records first .. first + n - 1 into buffer; returns the whole records read.
    int read(int first, int n, char* buffer) const {
        const size_t want = static_cast<size_t>(n) * kRecordSize;
        const off_t at = static_cast<off_t>(first) * static_cast<off_t>(kRecordSize);
        size_t done = 0;
        while (done < want) {
            const ssize_t got =
                ::pread(m_fd, buffer + done, want - done, at + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return static_cast<int>(done / kRecordSize);
    }

  private:
    int m_fd = -1;
    int m_count = 0;
};

SearchHit hitAt(int index, const char* record) {
    return {index, std::string(sjis::fieldText(record + kNameOffset, kNameWidth)),
            record[kMarkOffset]};
}

// Records from which the folded search shares its work among threads: below, starting them
// costs more than they save.
constexpr int kFoldedThreadRecords = 4096;

// The folded search of records first .. end - 1. It folds every record, which costs far more
// than reading it, so a large file is shared among several threads, each reading and folding a
// run of records of its own; the hits come in file order. A run that ends early (the file
// shrank meanwhile) ends the search there.
std::vector<SearchHit> foldedHits(const ReadOnlyFile& file, std::string_view needle, int first,
                                  int end) {
    const int n = end - first;
    const int threads =
        n >= kFoldedThreadRecords
            ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8)
            : 1;
    struct Run {
        std::vector<SearchHit> hits;
        bool whole = true;
    };
    std::vector<Run> runs(static_cast<size_t>(threads));
    auto search = [&](int t) {
        Run& run = runs[static_cast<size_t>(t)];
        const int from = first + static_cast<int>(static_cast<int64_t>(n) * t / threads);
        const int to = first + static_cast<int>(static_cast<int64_t>(n) * (t + 1) / threads);
        FoldedSearch folded(needle);
        std::unique_ptr<char[]> chunk(new char[kSearchChunkRecords * kRecordSize]);
        for (int at = from; at < to;) {
            const int want = std::min(kSearchChunkRecords, to - at);
            const int got = file.read(at, want, chunk.get());
            for (int r = 0; r < got; ++r) {
                const char* record = chunk.get() + static_cast<size_t>(r) * kRecordSize;
                if (folded.foundIn(std::string_view(record, kRecordSize)))
                    run.hits.push_back(hitAt(at + r, record));
            }
            if (got < want) {
                run.whole = false;
                return;
            }
            at += got;
        }
    };
    if (threads == 1) {
        search(0);
    } else {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) workers.emplace_back(search, t);
    }
    std::vector<SearchHit> hits;
    for (Run& run : runs) {
        hits.insert(hits.end(), std::make_move_iterator(run.hits.begin()),
                    std::make_move_iterator(run.hits.end()));
        if (!run.whole) break;
    }
    return hits;
}

}  // namespace

bool searchRunApplies(SearchRange range, int current, int count) {
    switch (range) {
        case SearchRange::All:
            return count >= 2;
        case SearchRange::Down:
            return current < count - 1;
        case SearchRange::Up:
            return current > 0;
    }
    return false;
}

std::optional<std::vector<SearchHit>> searchDataFile(const std::string& path,
                                                     std::string_view needle, SearchRange range,
                                                     int current, SearchMatch match) {
    ReadOnlyFile file(path);
    if (!file.isOpen()) return std::nullopt;
    const int count = file.count();
    int first = 0, end = count;
    if (range == SearchRange::Down) first = std::max(0, current + 1);
    if (range == SearchRange::Up) end = std::clamp(current, 0, count);

    std::vector<SearchHit> hits;
    if (needle.size() > kRecordSize) return hits;
    if (match == SearchMatch::Folded && !needle.empty()) {
        hits = foldedHits(file, needle, first, end);
        if (range == SearchRange::Up) std::reverse(hits.begin(), hits.end());
        return hits;
    }
    // The upward run lists the records from current - 1 down to 0: the file is still read
    // forwards in one pass, and the hits are turned round at the end.
    std::unique_ptr<char[]> chunk(new char[kSearchChunkRecords * kRecordSize]);
    for (int at = first; at < end;) {
        const int got = file.read(at, std::min(kSearchChunkRecords, end - at), chunk.get());
        if (got == 0) break;
        const char* base = chunk.get();
        const char* stop = base + static_cast<size_t>(got) * kRecordSize;
        if (needle.empty()) {
            for (int r = 0; r < got; ++r) hits.push_back(hitAt(at + r, base + r * kRecordSize));
        } else {
            // One substring search over the chunk. A match that runs over the end of its
            // record does not count; no later match can start in that record and still end
            // inside it, so the search goes on at the next record.
            const char* p = base;
            while (p < stop) {
                const auto* m = static_cast<const char*>(
                    memmem(p, static_cast<size_t>(stop - p), needle.data(), needle.size()));
                if (!m) break;
                const size_t r = static_cast<size_t>(m - base) / kRecordSize;
                const char* recordEnd = base + (r + 1) * kRecordSize;
                if (m + needle.size() <= recordEnd)
                    hits.push_back(hitAt(at + static_cast<int>(r), base + r * kRecordSize));
                p = recordEnd;
            }
        }
        if (got < kSearchChunkRecords && at + got < end) break;  // the file shrank meanwhile
        at += got;
    }
    if (range == SearchRange::Up) std::reverse(hits.begin(), hits.end());
    return hits;
}

std::string searchResultRow(std::string_view name, std::string_view category) {
    std::string row(name.substr(0, sjis::cutLength(name, kNameWidth)));
    row.resize(kNameWidth, ' ');
    row += ' ';
    row += category;
    return row;
}

int addToHistory(std::vector<std::string>& history, std::string_view text, size_t capacity) {
    const auto found = std::find(history.begin(), history.end(), text);
    if (found != history.end()) return static_cast<int>(found - history.begin());
    while (capacity > 0 && history.size() >= capacity) history.erase(history.begin());
    history.emplace_back(text);
    return static_cast<int>(history.size()) - 1;
}

StepResult readingStep(const std::string& path, int current, int direction) {
    ReadOnlyFile file(path);
    if (!file.isOpen()) return {StepOutcome::CannotOpen, current};
    const StepResult none{StepOutcome::NotFound, current};
    char here[kRecordSize];
    if (current < 0 || file.read(current, 1, here) != 1) return none;

    std::unique_ptr<char[]> chunk(new char[kStepChunkRecords * kRecordSize]);
    const int step = direction < 0 ? -1 : 1;
    int i = current + step;
    while (i >= 0 && i < file.count()) {
        // The block that holds i and the records after it in the step's direction.
        const int first = step > 0 ? i : std::max(0, i - kStepChunkRecords + 1);
        const int n = step > 0 ? std::min(kStepChunkRecords, file.count() - i) : i - first + 1;
        const int got = file.read(first, n, chunk.get());
        if (got < n) return none;
        for (; i >= first && i < first + n; i += step) {
            const char* r = chunk.get() + static_cast<size_t>(i - first) * kRecordSize;
            if (std::memcmp(r + kReadingOffset, here + kReadingOffset, 2) != 0)
                return {StepOutcome::Moved, i};
        }
    }
    return none;
}

}  // namespace tebo::store
