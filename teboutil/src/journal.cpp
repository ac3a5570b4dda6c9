// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <sstream>

#include "sysio.h"
#include "teboutil/atomicfile.h"
#include "teboutil/filelock.h"
#include "teboutil/home.h"
#include "teboutil/workfile.h"

namespace tebo {
namespace {

constexpr const char* kHeader = "TEBO journal 1";

struct Appended {
    long long size = -1;  // -1: the file did not exist
    std::string path;
};

struct Entry {
    std::string operation;
    std::string commitPath;
    unsigned long long device = 0, inode = 0;
    std::vector<Appended> appends;
};

std::string escape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            if (code == "25" || code == "0D" || code == "0A") {
                out += code == "25" ? '%' : code == "0D" ? '\r' : '\n';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string serialize(const Entry& e) {
    std::string out = std::string(kHeader) + "\noperation " + e.operation + "\n";
    if (!e.commitPath.empty())
        out += "commit " + std::to_string(e.device) + " " + std::to_string(e.inode) + " " +
               escape(e.commitPath) + "\n";
    for (const auto& a : e.appends)
        out += "append " + std::to_string(a.size) + " " + escape(a.path) + "\n";
    return out + "end\n";
}

// The operation a journal's text records; nothing for an empty, void or cut-short journal.
std::optional<Entry> parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    Entry e;
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "end") {
            ended = true;
            break;
        }
        if (key == "operation") {
            fields >> e.operation;
        } else if (key == "commit") {
            fields >> e.device >> e.inode;
            fields.get();
            std::string rest;
            std::getline(fields, rest);
            e.commitPath = unescape(rest);
        } else if (key == "append") {
            Appended a;
            fields >> a.size;
            fields.get();
            std::string rest;
            std::getline(fields, rest);
            a.path = unescape(rest);
            if (fields.fail() || a.path.empty()) return std::nullopt;
            e.appends.push_back(a);
        } else {
            return std::nullopt;
        }
    }
    if (!ended) return std::nullopt;
    return e;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? joinPath(cwd, path) : path;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string journalFailure(const std::string& path, int error) {
    return "「" + path + "」に操作の記録を書けません。" + systemErrorText(error);
}

bool readAll(int fd, const std::string& path, std::string& text, std::string* error) {
    text.clear();
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = sys::pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (error) *error = "「" + path + "」を読めません。" + systemErrorText(errno);
            return false;
        }
        if (n == 0) return true;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

bool writeAll(int fd, const std::string& path, const std::string& text, std::string* error) {
    errno = 0;
    if (sys::ftruncate(fd, 0) != 0 ||
        sys::pwriteAll(fd, text.data(), text.size(), 0) != text.size() || sys::fsync(fd) != 0) {
        if (error) *error = journalFailure(path, errno ? errno : EIO);
        return false;
    }
    return true;
}

bool clear(int fd, const std::string& path, std::string* error) {
    if (sys::ftruncate(fd, 0) != 0 || sys::fsync(fd) != 0) {
        if (error) *error = journalFailure(path, errno);
        return false;
    }
    return true;
}

bool committed(const Entry& e) {
    if (e.commitPath.empty()) return false;
    struct stat st {};
    return ::stat(e.commitPath.c_str(), &st) == 0 &&
           (static_cast<unsigned long long>(st.st_dev) != e.device ||
            static_cast<unsigned long long>(st.st_ino) != e.inode);
}

// Cuts every append file back to its old size, or removes it when it did not exist.
bool undoAppends(const Entry& e, std::string* error) {
    for (const auto& a : e.appends) {
        struct stat st {};
        if (::stat(a.path.c_str(), &st) != 0) continue;  // nothing of it is left to undo
        if (a.size < 0) {
            if (sys::unlink(a.path.c_str()) != 0 && errno != ENOENT) {
                if (error) *error = "「" + a.path + "」を元に戻せません。" + systemErrorText(errno);
                return false;
            }
            continue;
        }
        if (st.st_size <= a.size) continue;
        const int fd = sys::open(a.path.c_str(), O_WRONLY);
        const bool cut =
            fd >= 0 && sys::ftruncate(fd, static_cast<off_t>(a.size)) == 0 && sys::fsync(fd) == 0;
        const int err = errno;
        if (fd >= 0) sys::close(fd);
        if (!cut) {
            if (error) *error = "「" + a.path + "」を元に戻せません。" + systemErrorText(err);
            return false;
        }
    }
    return true;
}

// Finishes (nothing left to do once committed) or undoes the recorded operation, with its
// files locked against other writers meanwhile.
bool settle(const Entry& e, std::string* error) {
    std::vector<FileLock> locks;
    std::vector<std::string> paths;
    if (!e.commitPath.empty()) paths.push_back(e.commitPath);
    for (const auto& a : e.appends) paths.push_back(a.path);
    for (const auto& p : paths) {
        if (::access(p.c_str(), F_OK) != 0) continue;
        auto lock = FileLock::acquire(p, false, error);
        if (!lock) return false;
        locks.push_back(std::move(*lock));
    }
    return committed(e) || undoAppends(e, error);
}

void removeLeftOvers(const std::string& home, const Entry* e) {
    std::set<std::string> dirs{home};
    if (e) {
        if (!e->commitPath.empty()) dirs.insert(directoryOf(e->commitPath));
        for (const auto& a : e->appends) dirs.insert(directoryOf(a.path));
    }
    for (const auto& d : dirs) removeStaleFiles(d);
}

std::string unfinished(const std::string& why) {
    return "前回中断された操作を完了できません。" + why;
}

}  // namespace

std::string journalPath(const std::string& home) { return joinPath(home, "TEBO@JNL.DAT"); }

struct Journal::State {
    std::string path;
    int fd = -1;
    std::optional<FileLock> journalLock;
    std::vector<FileLock> locks;
    Entry entry;
    bool open = false;

    ~State() {
        locks.clear();
        journalLock.reset();
        if (fd >= 0) sys::close(fd);
    }
};

Journal::Journal(std::unique_ptr<State> state) : m_state(std::move(state)) {}
Journal::Journal(Journal&&) noexcept = default;
Journal& Journal::operator=(Journal&&) noexcept = default;

Journal::~Journal() {
    if (m_state && m_state->open) undo();
}

std::optional<Journal> Journal::begin(const std::string& home, const JournalPlan& plan,
                                      std::string* error) {
    auto state = std::make_unique<State>();
    state->path = journalPath(home);
    state->fd = sys::open(state->path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (state->fd < 0) {
        if (error) *error = journalFailure(state->path, errno);
        return std::nullopt;
    }
    state->journalLock = FileLock::acquire(state->path, false, error);
    if (!state->journalLock) return std::nullopt;

    // What an earlier run left is settled first: the journal holds one operation at a time.
    std::string text;
    if (!readAll(state->fd, state->path, text, error)) return std::nullopt;
    if (const auto earlier = parse(text)) {
        std::string why;
        if (!settle(*earlier, &why)) {
            if (error) *error = unfinished(why);
            return std::nullopt;
        }
    }

    Entry& e = state->entry;
    e.operation = plan.operation;
    if (!plan.commitFile.empty()) {
        e.commitPath = absolute(plan.commitFile);
        auto lock = FileLock::acquire(e.commitPath, false, error);
        if (!lock) return std::nullopt;
        state->locks.push_back(std::move(*lock));
        struct stat st {};
        if (::stat(e.commitPath.c_str(), &st) != 0) {
            if (error)
                *error = "「" + plan.commitFile + "」を開けません。" + systemErrorText(errno);
            return std::nullopt;
        }
        e.device = static_cast<unsigned long long>(st.st_dev);
        e.inode = static_cast<unsigned long long>(st.st_ino);
    }
    std::vector<std::string> toCreate;
    for (const auto& file : plan.appendFiles) {
        Appended a;
        a.path = absolute(file);
        struct stat st {};
        if (::stat(a.path.c_str(), &st) == 0) {
            auto lock = FileLock::acquire(a.path, false, error);
            if (!lock) return std::nullopt;
            state->locks.push_back(std::move(*lock));
            ::stat(a.path.c_str(), &st);
            a.size = static_cast<long long>(st.st_size);
        } else {
            toCreate.push_back(a.path);
        }
        e.appends.push_back(a);
    }
    if (!writeAll(state->fd, state->path, serialize(e), error)) {
        (void)clear(state->fd, state->path, nullptr);
        return std::nullopt;
    }
    state->open = true;
    Journal journal(std::move(state));
    for (const auto& path : toCreate) {
        auto lock = FileLock::acquire(path, true, error);
        if (!lock) return std::nullopt;  // the journal object undoes what was recorded
        journal.m_state->locks.push_back(std::move(*lock));
    }
    return journal;
}

bool Journal::flushAppends(std::string* error) {
    for (const auto& a : m_state->entry.appends) {
        const int fd = sys::open(a.path.c_str(), O_RDONLY);
        const bool flushed = fd >= 0 && sys::fsync(fd) == 0;
        const int err = errno;
        if (fd >= 0) sys::close(fd);
        if (!flushed) {
            if (error) *error = "「" + a.path + "」に書き込めませんでした。" + systemErrorText(err);
            return false;
        }
    }
    return true;
}

bool Journal::finish(std::string* error) {
    if (!m_state || !m_state->open) return false;
    if (!clear(m_state->fd, m_state->path, error)) return false;
    m_state->open = false;
    m_state.reset();
    return true;
}

bool Journal::undo(std::string* error) {
    if (!m_state || !m_state->open) return false;
    std::string why;
    const bool undone = committed(m_state->entry) || undoAppends(m_state->entry, &why);
    // When the undo failed the record stays, so the next start undoes the operation.
    const bool cleared = undone && clear(m_state->fd, m_state->path, &why);
    if (!cleared && error) *error += (error->empty() ? "" : " ") + why;
    m_state->open = false;
    m_state.reset();
    return cleared;
}

bool recoverUnfinished(const std::string& home, std::string* error) {
    const std::string path = journalPath(home);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) {
        removeLeftOvers(home, nullptr);
        return true;
    }
    const int fd = sys::open(path.c_str(), O_RDWR | O_NOFOLLOW);
    if (fd < 0) {
        if (error) *error = unfinished("「" + path + "」を開けません。" + systemErrorText(errno));
        return false;
    }
    std::string why;
    auto lock = FileLock::acquire(path, false, &why, std::chrono::milliseconds(0));
    if (!lock) {
        sys::close(fd);
        if (why == busyMessage(path)) return true;  // an operation of another process is running
        if (error) *error = unfinished(why);
        return false;
    }
    std::string text;
    bool ok = readAll(fd, path, text, &why);
    const auto entry = ok ? parse(text) : std::nullopt;
    if (ok && entry) ok = settle(*entry, &why);
    if (ok) ok = clear(fd, path, &why);
    sys::close(fd);
    if (!ok) {
        if (error) *error = unfinished(why);
        return false;
    }
    removeLeftOvers(home, entry ? &*entry : nullptr);
    return true;
}

}  // namespace tebo
