// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/carry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "store/datafile.h"
#include "store/stamps.h"
#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"
#include "teboutil/filelock.h"
#include "teboutil/home.h"
#include "teboutil/journal.h"
#include "teboutil/workfile.h"

namespace tebo::store {
namespace {

constexpr uint16_t kSize = static_cast<uint16_t>(kRecordSize);

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    // A file that does not exist yet: its directory resolved, then its name.
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (realpath(dir.c_str(), resolved)) return joinPath(resolved, path.substr(slash + 1));
    return path;
}

void clearCopyMarks(Record& r) {
    std::memset(r.data() + offset::kCreationStamp, 0, kCreationStampWidth);
    std::memset(r.data() + offset::kUpdateStamp, 0, kUpdateStampWidth);
    r.setByte(offset::kMemoFlag, 0);
}

}  // namespace

const char* const kCarryIntoItself = "現在のデータファイルそのものには移動も複写もできません。";

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return canonical(a) == canonical(b);
}

CarryOutcome carryRecords(const std::string& home, const std::string& current,
                          const std::string& destination, const std::vector<int>& indexes,
                          CarryMode mode) {
    CarryOutcome out;
    if (sameFile(current, destination)) {
        out.message = kCarryIntoItself;
        return out;
    }
    // A record named twice is carried once: a move would otherwise leave two of it behind.
    std::vector<int> chosen;
    for (int index : indexes)
        if (std::find(chosen.begin(), chosen.end(), index) == chosen.end()) chosen.push_back(index);
    if (!checkWritable(destination, WriteKind::InPlace, &out.message) ||
        (mode == CarryMode::Move && !checkWritable(current, WriteKind::Replace, &out.message)))
        return out;
    const bool move = mode == CarryMode::Move;
    auto journal = Journal::begin(
        home, {move ? "move" : "copy", move ? current : std::string(), {destination}},
        &out.message);
    if (!journal) return out;
    auto failed = [&] {
        out.carried = 0;
        journal->undo(&out.message);
        return out;
    };
    const RecordCount count = recordCount(current);
    const RecordCount already = recordCount(destination);
    for (const RecordCount* n : {&count, &already})
        if (!n->ok) {
            out.message = n->error;
            return failed();
        }
    if (static_cast<long>(already.count) + static_cast<long>(chosen.size()) > kMaxRecords) {
        out.message = "移動先または複写先のデータが32767件を超えてしまいます。";
        return failed();
    }
    // A moved record keeps its creation stamp unless another record of the destination has it.
    std::optional<StampSet> stamps = stampsOf(destination, &out.message);
    if (!stamps) return failed();
    for (int index : chosen) {
        Record r;
        if (index < 0 || index >= count.count || !ReadRecord(current, index, r)) {
            out.message = "データ " + std::to_string(index) + " を読めませんでした。";
            return failed();
        }
        if (mode == CarryMode::Copy)
            clearCopyMarks(r);
        else
            stamps->stampIfTaken(r);
        if (!AppendRecord(destination, r, &out.message)) return failed();
        ++out.carried;
    }
    if (!journal->flushAppends(&out.message)) return failed();
    if (move) {
        // Every record arrived; dropping them from the current file is the one step that makes
        // the move happen.
        CompactOptions drop;
        drop.alsoDrop = chosen;
        if (!CompactFile(current, kMaxRecords, drop, &out.message)) return failed();
        (void)journal->finish();
    } else if (!journal->finish(&out.message)) {
        return failed();  // a copy still journaled would be undone at the next start
    }
    out.done = true;
    return out;
}

long mergedCount(const std::vector<std::string>& sources) {
    // Only the size of the progress: a source that cannot be read fails the join itself.
    long total = 0;
    for (const auto& s : sources) total += CountRecords(s);
    return total;
}

MergeOutcome mergeDataFiles(const std::vector<std::string>& sources, const std::string& destination,
                            const std::string& workDirectory, const MergeSaveChoice& chooseSave,
                            const MergeProgress& progress) {
    MergeOutcome out;
    const long joined = mergedCount(sources);
    const long total = joined * 2;
    long done = 0;
    auto step = [&] { return !progress || progress(++done, total); };
    // The cause says what failed, in one line. The dialog's message is the one about disk
    // space when the disk is full, and the cause for any other failure.
    int failedWith = 0;
    auto because = [&](const std::string& file, const char* what) {
        failedWith = errno ? errno : EIO;
        out.cause = "「" + file + "」" + what + systemErrorText(failedWith);
    };
    auto writeFailure = [&](const std::string& diskSpaceText) {
        return failedWith == ENOSPC || failedWith == EDQUOT ? diskSpaceText : out.cause;
    };
    auto finish = [&](MergeOutcome::Status status) {
        if (status == MergeOutcome::Failed && out.cause.empty()) out.cause = out.message;
        out.status = status;
        return out;
    };

    const std::string tooMany = "結合後の件数が32767件を超えるので結合できません。";
    if (const std::string why = notADataFile(destination); !why.empty()) {
        out.message = why;
        return finish(MergeOutcome::Failed);
    }
    if (joined > kMaxRecords) {
        out.message = tooMany;
        return finish(MergeOutcome::Failed);
    }
    // A destination the user may not write is refused before anything is done.
    if (!checkWritable(destination, WriteKind::Replace, &out.message))
        return finish(MergeOutcome::Failed);

    // Join: every source, in order, into this merge's own work file.
    auto work = WorkFile::create(workDirectory, kMergeWorkName, &out.message);
    if (!work) return finish(MergeOutcome::Failed);
    const std::string workFailure =
        work->path() + "\nワークファイルに書き込めません。空き容量を\n確認して下さい。";
    {
        bool ok = true, cancelled = false;
        for (const auto& source : sources) {
            if (!ok || cancelled) break;
            errno = 0;
            const bool opened = forEachRecord(source, [&](int, const Record& r) {
                if (FILEWRITE(r.data(), kSize, 1, work->fd()) != 1) {
                    because(work->path(), "に書き込めません。");
                    ok = false;
                    return false;
                }
                if (!step()) {
                    cancelled = true;
                    return false;
                }
                return true;
            });
            if (!opened) {
                because(source, "を読めません。");
                out.message = "「" + source + "」を読めません。";
                ok = false;
            } else if (!ok && out.message.empty()) {
                out.message = writeFailure(workFailure);
            }
        }
        if (cancelled) return finish(MergeOutcome::Cancelled);
        if (!ok) return finish(MergeOutcome::Failed);
    }

    // Save: one atomic replace of the destination, its own records first when appending. The
    // destination stays locked from its count to its replacement.
    out.step = MergeOutcome::Save;
    std::optional<FileLock> lock;
    int16_t held = 0;
    // Told from the file's own size: a look that failed must not pass for a missing or empty
    // destination, whose records a replace would then drop without asking.
    struct stat st {};
    if (::stat(destination.c_str(), &st) != 0 && errno != ENOENT) {
        because(destination, "を開けません。");
        out.message = out.cause;
        return finish(MergeOutcome::Failed);
    }
    if (::stat(destination.c_str(), &st) == 0) {
        lock = FileLock::acquire(destination, false, &out.message);
        if (!lock) return finish(MergeOutcome::Failed);
        ::stat(destination.c_str(), &st);
        held = static_cast<int16_t>(
            std::min<long long>(st.st_size / static_cast<long long>(kRecordSize), kMaxRecords));
    }
    const MergeSave save = held > 0 && chooseSave ? chooseSave() : MergeSave::Replace;
    if (save == MergeSave::Append && joined + held > kMaxRecords) {
        out.message = tooMany;
        return finish(MergeOutcome::Failed);
    }
    bool cancelled = false;
    // A joined record keeps its creation stamp unless a record before it in the result has it.
    StampSet stamps;
    Record joinedRecord;
    const bool saved = replaceFileAtomically(
        destination,
        [&](FileSink& sink) {
            if (save == MergeSave::Append && lock) {
                const bool read = forEachRecord(destination, [&](int, const Record& r) {
                    stamps.take(r);
                    return sink.write(r.data(), kRecordSize);
                });
                if (!read || sink.error()) return false;
            }
            bool ok = true;
            const bool read = forEachRecordOf(work->fd(), [&](int, const Record& r) {
                joinedRecord = r;
                stamps.stampIfTaken(joinedRecord);
                if (!sink.write(joinedRecord.data(), kRecordSize)) return ok = false;
                if (!step()) {
                    cancelled = true;
                    return ok = false;
                }
                return true;
            });
            return ok && read;
        },
        &out.message);
    if (cancelled) return finish(MergeOutcome::Cancelled);
    if (!saved) {
        failedWith = errno ? errno : EIO;
        out.cause = out.message;  // the replacement's own message, with the file and the reason
        out.message = writeFailure(
            destination + "\n保存先のファイルに書き込めません。空き容量を\n確認して下さい。");
        return finish(MergeOutcome::Failed);
    }
    return finish(MergeOutcome::Done);
}

}  // namespace tebo::store
