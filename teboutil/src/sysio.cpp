// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysio.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "teboutil/faults.h"

namespace tebo::faults {
namespace {
std::atomic<Hook> g_hook{nullptr};
}
void setHook(Hook hook) { g_hook.store(hook); }

// Returns true when the call may proceed; otherwise errno holds the injected error.
bool allow(Op op) {
    Hook hook = g_hook.load();
    if (!hook) return true;
    int error = hook(op);
    if (error == 0) return true;
    errno = error;
    return false;
}
}  // namespace tebo::faults

namespace tebo::sys {
using faults::allow;
using faults::Op;

int open(const char* path, int flags, mode_t mode) {
    if (!allow(Op::Open)) return -1;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int close(int fd) { return ::close(fd); }

ssize_t read(int fd, void* buffer, size_t size) {
    if (!allow(Op::Read)) return -1;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t write(int fd, const void* buffer, size_t size) {
    if (!allow(Op::Write)) return -1;
    ssize_t n;
    do {
        n = ::write(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    if (!allow(Op::Read)) return -1;
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (!allow(Op::Write)) return -1;
    ssize_t n;
    do {
        n = ::pwrite(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int ftruncate(int fd, off_t length) {
    if (!allow(Op::Truncate)) return -1;
    return ::ftruncate(fd, length);
}

int fsync(int fd) {
    if (!allow(Op::Sync)) return -1;
    return ::fsync(fd);
}

int rename(const char* from, const char* to) {
    if (!allow(Op::Rename)) return -1;
    return ::rename(from, to);
}

int unlink(const char* path) {
    if (!allow(Op::Unlink)) return -1;
    return ::unlink(path);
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
