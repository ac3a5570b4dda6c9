// SPDX-License-Identifier: GPL-3.0-or-later
// Thin wrappers over the POSIX calls the library makes; each asks the fault hook first.
// Calls on a handle tell the hook the path the handle was opened by; a rename names its target.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "teboutil/faults.h"

namespace tebo::faults {
// Asks the hook about a call that is not one of the wrappers below (loading the text
// conversion); false with errno set to the injected error.
bool allow(Op op, const char* path);
}  // namespace tebo::faults

namespace tebo::sys {

int open(const char* path, int flags, mode_t mode = 0666);
int close(int fd);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t write(int fd, const void* buffer, size_t size);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int rename(const char* from, const char* to);
// rename(2) that fails with EEXIST instead of replacing a file already at to.
int renameNoReplace(const char* from, const char* to);
int unlink(const char* path);
int stat(const char* path, struct stat* st);
// flock(2); a lock request the system answers EINTR is asked again.
int flock(int fd, int operation);

// Reads or writes the whole range unless the system reports an error or the end of the file;
// returns the bytes moved (a short count on error or end of file).
size_t preadAll(int fd, void* buffer, size_t size, off_t offset);
size_t pwriteAll(int fd, const void* buffer, size_t size, off_t offset);
size_t writeAll(int fd, const void* buffer, size_t size);

}  // namespace tebo::sys
