// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "teboutil/faults.h"

namespace tebo::faults {
namespace {
std::atomic<Hook> g_hook{nullptr};
std::atomic<CallHook> g_callHook{nullptr};

// The paths open handles were opened by, so a hook can tell which file a read or write is on.
std::mutex g_pathsMutex;
std::unordered_map<int, std::string> g_paths;
}  // namespace

void setHook(Hook hook) {
    g_callHook.store(nullptr);
    g_hook.store(hook);
}
void setHook(CallHook hook) {
    g_hook.store(nullptr);
    g_callHook.store(hook);
}
void setHook(std::nullptr_t) {
    g_hook.store(nullptr);
    g_callHook.store(nullptr);
}

int typicalError(Op op) {
    switch (op) {
        case Op::Open:
            return EACCES;
        case Op::Write:
        case Op::Truncate:
            return ENOSPC;
        default:
            return EIO;
    }
}

void rememberPath(int fd, const char* path) {
    std::lock_guard lock(g_pathsMutex);
    g_paths[fd] = path;
}

void forgetPath(int fd) {
    std::lock_guard lock(g_pathsMutex);
    g_paths.erase(fd);
}

// Returns true when the call may proceed; otherwise errno holds the injected error.
bool allowCall(Op op, std::string_view path) {
    int error = 0;
    if (Hook hook = g_hook.load()) {
        error = hook(op);
    } else if (CallHook callHook = g_callHook.load()) {
        error = callHook(Call{op, path});
    } else {
        return true;
    }
    if (error == 0) return true;
    errno = error;
    return false;
}

bool allow(Op op, const char* path) { return allowCall(op, path ? path : ""); }

bool allowOnHandle(Op op, int fd) {
    if (!g_hook.load() && !g_callHook.load()) return true;
    std::string path;
    {
        std::lock_guard lock(g_pathsMutex);
        auto it = g_paths.find(fd);
        if (it != g_paths.end()) path = it->second;
    }
    return allowCall(op, path);
}
}  // namespace tebo::faults

namespace tebo::sys {
using faults::allow;
using faults::allowOnHandle;
using faults::Op;

int open(const char* path, int flags, mode_t mode) {
    if (!allow(Op::Open, path)) return -1;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) faults::rememberPath(fd, path);
    return fd;
}

int close(int fd) {
    faults::forgetPath(fd);
    return ::close(fd);
}

ssize_t read(int fd, void* buffer, size_t size) {
    if (!allowOnHandle(Op::Read, fd)) return -1;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t write(int fd, const void* buffer, size_t size) {
    if (!allowOnHandle(Op::Write, fd)) return -1;
    ssize_t n;
    do {
        n = ::write(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    if (!allowOnHandle(Op::Read, fd)) return -1;
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (!allowOnHandle(Op::Write, fd)) return -1;
    ssize_t n;
    do {
        n = ::pwrite(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int ftruncate(int fd, off_t length) {
    if (!allowOnHandle(Op::Truncate, fd)) return -1;
    return ::ftruncate(fd, length);
}

int fsync(int fd) {
    if (!allowOnHandle(Op::Sync, fd)) return -1;
    return ::fsync(fd);
}

int rename(const char* from, const char* to) {
    if (!allow(Op::Rename, to)) return -1;
    return ::rename(from, to);
}

int renameNoReplace(const char* from, const char* to) {
    if (!allow(Op::Rename, to)) return -1;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system that cannot rename without replacing: a hard link fails as well when the
    // name is taken.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

int stat(const char* path, struct stat* st) {
    if (!allow(Op::Stat, path)) return -1;
    return ::stat(path, st);
}

int unlink(const char* path) {
    if (!allow(Op::Unlink, path)) return -1;
    return ::unlink(path);
}

int flock(int fd, int operation) {
    if (!allowOnHandle(Op::Lock, fd)) return -1;
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

size_t preadAll(int fd, void* buffer, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = sys::pread(fd, static_cast<char*>(buffer) + done, size - done,
                               offset + static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t pwriteAll(int fd, const void* buffer, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = sys::pwrite(fd, static_cast<const char*>(buffer) + done, size - done,
                                offset + static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t writeAll(int fd, const void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = sys::write(fd, static_cast<const char*>(buffer) + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace tebo::sys
