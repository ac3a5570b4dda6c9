// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/carry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "store/datafile.h"
#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"
#include "teboutil/home.h"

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

CarryOutcome carryRecords(const std::string& current, const std::string& destination,
                          const std::vector<int>& indexes, CarryMode mode) {
    CarryOutcome out;
    if (sameFile(current, destination)) {
        out.message = kCarryIntoItself;
        return out;
    }
    // A record named twice is carried once: a move would otherwise leave two of it behind.
    std::vector<int> chosen;
    for (int index : indexes)
        if (std::find(chosen.begin(), chosen.end(), index) == chosen.end()) chosen.push_back(index);
    const int16_t count = CountRecords(current);
    const int16_t already = CountRecords(destination);
    if (static_cast<long>(already) + static_cast<long>(chosen.size()) > kMaxRecords) {
        out.message = "移動先または複写先のデータが32767件を超えてしまいます。";
        return out;
    }
    for (int index : chosen) {
        Record r;
        if (index < 0 || index >= count || !ReadRecord(current, index, r)) {
            out.message = "データ " + std::to_string(index) + " を読めませんでした。";
            return out;
        }
        if (mode == CarryMode::Copy) clearCopyMarks(r);
        if (!AppendRecord(destination, r, &out.message)) return out;
        ++out.carried;
        if (mode == CarryMode::Move) {
            // Marked only after it arrived, so a record is never in neither file.
            r.setByte(offset::kState, kStateMarkedForRemoval);
            if (!WriteRecord(current, index, r, &out.message)) return out;
        }
    }
    if (mode == CarryMode::Move && !CompactFile(current, count, {}, &out.message)) return out;
    out.done = true;
    return out;
}

long mergedCount(const std::vector<std::string>& sources) {
    long total = 0;
    for (const auto& s : sources) total += CountRecords(s);
    return total;
}

std::string mergeWorkFile(const std::string& workDirectory) {
    return joinPath(workDirectory, "vodo@didavor.avo");
}

MergeOutcome mergeDataFiles(const std::vector<std::string>& sources, const std::string& destination,
                            const std::string& workFile, const MergeSaveChoice& chooseSave,
                            const MergeProgress& progress) {
    MergeOutcome out;
    const long joined = mergedCount(sources);
    const long total = joined * 2;
    long done = 0;
    auto step = [&] { return !progress || progress(++done, total); };
    // The dialog's message speaks of disk space whatever happened; the cause says what did.
    auto because = [&](const std::string& file, const char* what) {
        out.cause = "「" + file + "」" + what + systemErrorText(errno ? errno : EIO);
    };
    auto finish = [&](MergeOutcome::Status status) {
        if (status == MergeOutcome::Failed && out.cause.empty()) out.cause = out.message;
        FILEDELETE(workFile.c_str());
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

    // Join: every source, in order, into the work file.
    errno = 0;
    if (!FILECREATE(workFile.c_str())) {
        because(workFile, "を作れません。");
        out.message = workFile + "\nワークファイルに書き込めません。空き容量を\n確認して下さい。";
        return finish(MergeOutcome::Failed);
    }
    {
        OFSTRUCT info;
        const HFILE work = MYOPENFILE(workFile.c_str(), &info, OF_READWRITE);
        if (work == HFILE_ERROR) {
            because(workFile, "を開けません。");
            out.message =
                workFile + "\nワークファイルに書き込めません。空き容量を\n確認して下さい。";
            return finish(MergeOutcome::Failed);
        }
        bool ok = true, cancelled = false;
        for (const auto& source : sources) {
            if (!ok || cancelled) break;
            errno = 0;
            const bool opened = forEachRecord(source, [&](int, const Record& r) {
                if (FILEWRITE(r.data(), kSize, 1, work) != 1) {
                    because(workFile, "に書き込めません。");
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
                out.message =
                    workFile + "\nワークファイルに書き込めません。空き容量を\n確認して下さい。";
            }
        }
        FILECLOSE(work);
        if (cancelled) return finish(MergeOutcome::Cancelled);
        if (!ok) return finish(MergeOutcome::Failed);
    }

    // Save: one atomic replace of the destination, its own records first when appending.
    out.step = MergeOutcome::Save;
    const int16_t held = CHECKFILEEXIST(destination.c_str()) ? CountRecords(destination) : 0;
    const MergeSave save = held > 0 && chooseSave ? chooseSave() : MergeSave::Replace;
    if (save == MergeSave::Append && joined + held > kMaxRecords) {
        out.message = tooMany;
        return finish(MergeOutcome::Failed);
    }
    bool cancelled = false;
    const bool saved = replaceFileAtomically(
        destination,
        [&](FileSink& sink) {
            if (save == MergeSave::Append && CHECKFILEEXIST(destination.c_str())) {
                const bool read = forEachRecord(destination, [&](int, const Record& r) {
                    return sink.write(r.data(), kRecordSize);
                });
                if (!read || sink.error()) return false;
            }
            bool ok = true;
            const bool read = forEachRecord(workFile, [&](int, const Record& r) {
                if (!sink.write(r.data(), kRecordSize)) return ok = false;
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
        out.cause = out.message;  // the replacement's own message, with the file and the reason
        out.message =
            destination + "\n保存先のファイルに書き込めません。空き容量を\n確認して下さい。";
        return finish(MergeOutcome::Failed);
    }
    return finish(MergeOutcome::Done);
}

}  // namespace tebo::store
