// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include "sysio.h"
#include "teboutil/atomicfile.h"

namespace {

uint16_t effectiveSize(uint16_t size) { return size == 0 ? 1 : size; }

// The bytes of one transfer: size * count taken as a 16-bit value.
size_t transferBytes(uint16_t size, uint16_t count) {
    return static_cast<uint16_t>(static_cast<uint32_t>(size) * count);
}

off_t recordOffset(uint16_t size, uint16_t record) {
    return static_cast<off_t>(static_cast<uint32_t>(record) * size);
}

// Reads at the current position until bytes are in, the file ends or the system fails;
// error receives the system's error number (0 at the end of the file).
size_t readAtPosition(int fd, void* buffer, size_t bytes, int* error = nullptr) {
    size_t done = 0;
    if (error) *error = 0;
    while (done < bytes) {
        ssize_t n = tebo::sys::read(fd, static_cast<char*>(buffer) + done, bytes - done);
        if (n < 0 && error) *error = errno ? errno : EIO;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

int openFlags(uint16_t mode) {
    if (mode & OF_CREATE) return O_WRONLY | O_CREAT | O_TRUNC;
    switch (mode & 0x3) {
        case OF_WRITE:
            return O_WRONLY;
        case OF_READWRITE:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

int lastError() { return errno ? errno : EIO; }

// Why a file of this type is not opened as a data file: 0 for a regular file.
int notRegularError(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    return S_ISDIR(mode) ? EISDIR : tebo::kNotRegularFile;
}

tebo::Transfer transferDone(size_t bytes, uint16_t size, uint16_t count, int error) {
    tebo::Transfer t;
    t.records = static_cast<uint16_t>(bytes / size);
    // A short transfer that the system did not explain is the end of the file for a read
    // and a failure for a write; the callers of writes set error themselves.
    t.error = t.records == count ? 0 : error;
    return t;
}

}  // namespace

namespace tebo {

OpenedFile openExistingFile(const std::string& path, int flags) {
    OpenedFile result;
    // Opening never waits (a FIFO without a writer would hold the program forever), and a
    // file opened for writing is never reached through a symbolic link.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    int fd = sys::open(path.c_str(), flags | O_NONBLOCK | (writes ? O_NOFOLLOW : 0), kNewFileMode);
    if (fd < 0) {
        // A FIFO without a reader, a socket or a device without its driver, opened to write.
        result.error = errno == ENXIO ? kNotRegularFile : lastError();
        errno = result.error;
        return result;
    }
    struct stat st {};
    const int refused = fstat(fd, &st) != 0 ? lastError() : notRegularError(st.st_mode);
    if (refused || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        result.error = refused ? refused : lastError();
        sys::close(fd);
        errno = result.error;  // for the callers of the old exports, which look at errno
        return result;
    }
    result.file = fd;
    return result;
}

OpenedFile openFile(const std::string& path, uint16_t mode) {
    const int flags = openFlags(mode);
    OpenedFile result = openExistingFile(path, flags);
    if (result.ok() || result.error != ENOENT) return result;
    // The file does not exist: create it empty and private, then open it as asked. O_EXCL
    // also refuses a dangling link, which would otherwise create the file it points to.
    int created = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kNewFileMode);
    if (created < 0) {
        // Made meanwhile by another program (or a link): opened, or refused, as it is now.
        if (errno == EEXIST) return openExistingFile(path, flags);
        result.error = lastError();
        return result;
    }
    sys::close(created);
    result = openExistingFile(path, flags);
    result.created = true;
    return result;
}

Transfer readRecords(HFILE file, void* buffer, uint16_t size, uint16_t record, uint16_t count) {
    size = effectiveSize(size);
    if (lseek(file, recordOffset(size, record), SEEK_SET) < 0) return Transfer{0, lastError()};
    int error = 0;
    const size_t got = readAtPosition(file, buffer, transferBytes(size, count), &error);
    return transferDone(got, size, count, error);
}

Transfer writeRecords(HFILE file, const void* buffer, uint16_t size, uint16_t record,
                      uint16_t count) {
    size = effectiveSize(size);
    if (lseek(file, recordOffset(size, record), SEEK_SET) < 0) return Transfer{0, lastError()};
    const size_t bytes = transferBytes(size, count);
    errno = 0;
    const size_t put = sys::writeAll(file, buffer, bytes);
    return transferDone(put, size, count, put == bytes ? 0 : lastError());
}

Transfer readRecords(const std::string& path, void* buffer, uint16_t size, uint16_t record,
                     uint16_t count) {
    const OpenedFile opened = openExistingFile(path, O_RDONLY);
    if (!opened.ok()) return Transfer{0, opened.error};
    const Transfer t = readRecords(opened.file, buffer, size, record, count);
    sys::close(opened.file);
    return t;
}

Transfer writeRecords(const std::string& path, const void* buffer, uint16_t size, uint16_t record,
                      uint16_t count) {
    const OpenedFile opened = openFile(path, OF_READWRITE);
    if (!opened.ok()) return Transfer{0, opened.error};
    const Transfer t = writeRecords(opened.file, buffer, size, record, count);
    sys::close(opened.file);
    return t;
}

Transfer appendRecords(const std::string& path, const void* buffer, uint16_t size, uint16_t count) {
    const OpenedFile opened = openFile(path, OF_READWRITE);
    if (!opened.ok()) return Transfer{0, opened.error};
    Transfer t{0, 0};
    const off_t end = lseek(opened.file, 0, SEEK_END);
    if (end < 0) {
        t.error = lastError();
    } else {
        const size_t bytes = transferBytes(effectiveSize(size), count);
        errno = 0;
        const size_t put = sys::writeAll(opened.file, buffer, bytes);
        t = transferDone(put, effectiveSize(size), count, put == bytes ? 0 : lastError());
    }
    sys::close(opened.file);
    return t;
}

Transfer writeNewFile(const std::string& path, const void* buffer, uint16_t size, uint16_t count) {
    const OpenedFile opened = openFile(path, OF_CREATE | OF_WRITE);
    if (!opened.ok()) return Transfer{0, opened.error};
    const size_t bytes = transferBytes(effectiveSize(size), count);
    errno = 0;
    const size_t put = sys::writeAll(opened.file, buffer, bytes);
    const Transfer t =
        transferDone(put, effectiveSize(size), count, put == bytes ? 0 : lastError());
    sys::close(opened.file);
    return t;
}

FileSize fileSize(HFILE file) {
    FileSize result;
    struct stat st {};
    if (fstat(file, &st) != 0) {
        result.status = ReadStatus::Unreadable;
        result.error = lastError();
        return result;
    }
    result.status = ReadStatus::Ok;
    result.bytes = static_cast<uint64_t>(st.st_size);
    return result;
}

FileSize fileSize(const std::string& path) {
    const OpenedFile opened = openExistingFile(path, O_RDONLY);
    if (!opened.ok()) {
        FileSize result;
        result.status = opened.error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.error = opened.error;
        return result;
    }
    const FileSize result = fileSize(opened.file);
    sys::close(opened.file);
    return result;
}

FileRead readRange(const std::string& path, uint64_t offset, size_t size) {
    FileRead result;
    const OpenedFile opened = openExistingFile(path, O_RDONLY);
    if (!opened.ok()) {
        result.status = opened.error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.error = opened.error;
        return result;
    }
    result.bytes.resize(size);
    int error = 0;
    size_t got = 0;
    if (lseek(opened.file, static_cast<off_t>(offset), SEEK_SET) < 0)
        error = lastError();
    else
        got = readAtPosition(opened.file, result.bytes.data(), size, &error);
    sys::close(opened.file);
    result.bytes.resize(got);
    if (error) {
        result.status = ReadStatus::Unreadable;
        result.error = error;
    } else {
        result.status = got == size ? ReadStatus::Ok : ReadStatus::Short;
    }
    return result;
}

FileRead readFile(const std::string& path, size_t limit) {
    const FileSize size = fileSize(path);
    if (!size.ok()) {
        FileRead result;
        result.status = size.status;
        result.error = size.error;
        return result;
    }
    FileRead result =
        readRange(path, 0, static_cast<size_t>(std::min<uint64_t>(size.bytes, limit)));
    // A file that changed length between the two looks is read again by the caller's next
    // attempt; here it is only what it is: a short read.
    return result;
}

std::string readFailureText(const std::string& path, const FileRead& read) {
    switch (read.status) {
        case ReadStatus::Ok:
            return {};
        case ReadStatus::Missing:
            return "「" + path + "」が見つかりません。";
        case ReadStatus::Short:
            return "「" + path + "」が途中で終わっています。";
        case ReadStatus::Unreadable:
            break;
    }
    return "「" + path + "」を読めませんでした。" + readErrorText(read.error);
}

std::string readErrorText(int error) {
    if (error == EACCES || error == EPERM) return "読み取りが許可されていません。";
    return systemErrorText(error ? error : EIO);
}

IoStatus createEmptyFile(const std::string& path) {
    // Refused before anything is cut: a link, a FIFO, a device.
    int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, kNewFileMode);
    if (fd < 0) return IoStatus{errno == ENXIO ? kNotRegularFile : lastError()};
    struct stat st {};
    int error = fstat(fd, &st) != 0 ? lastError() : notRegularError(st.st_mode);
    if (!error && sys::ftruncate(fd, 0) != 0) error = lastError();
    if (sys::close(fd) != 0 && !error) error = lastError();
    return IoStatus{error};
}

IoStatus deleteFile(const std::string& path) {
    return IoStatus{sys::unlink(path.c_str()) == 0 ? 0 : lastError()};
}

IoStatus truncateFile(const std::string& path, uint64_t length) {
    const OpenedFile opened = openExistingFile(path, O_WRONLY);
    if (!opened.ok()) return IoStatus{opened.error};
    const int result = sys::ftruncate(opened.file, static_cast<off_t>(length));
    const IoStatus status{result == 0 ? 0 : lastError()};
    sys::close(opened.file);
    return status;
}

IoStatus setFileLength(HFILE file, uint16_t size, uint16_t count, uint32_t* oldBytes) {
    const uint32_t wanted = static_cast<uint32_t>(size) * count;
    struct stat st {};
    if (fstat(file, &st) != 0) return IoStatus{lastError()};
    if (oldBytes) *oldBytes = static_cast<uint32_t>(st.st_size);
    if (static_cast<uint32_t>(st.st_size) != wanted &&
        sys::ftruncate(file, static_cast<off_t>(wanted)) != 0)
        return IoStatus{lastError()};
    return IoStatus{};
}

}  // namespace tebo

// The old exports, over the functions above.

uint16_t FRGET1A(void* buffer, uint16_t size, uint16_t record, uint16_t count, HFILE file) {
    return tebo::readRecords(file, buffer, size, record, count).records;
}

uint16_t FRPUT1A(const void* buffer, uint16_t size, uint16_t record, uint16_t count, HFILE file) {
    return tebo::writeRecords(file, buffer, size, record, count).records;
}

uint16_t FRGET2A(void* buffer, uint16_t size, uint16_t record, uint16_t count, const char* name) {
    // The old open-or-create rule: reading by name makes a missing file empty.
    const tebo::OpenedFile opened = tebo::openFile(name, OF_READWRITE);
    if (!opened.ok()) return 0;
    const uint16_t n = tebo::readRecords(opened.file, buffer, size, record, count).records;
    FILECLOSE(opened.file);
    return n;
}

uint16_t FRPUT2A(const void* buffer, uint16_t size, uint16_t record, uint16_t count,
                 const char* name) {
    return tebo::writeRecords(name, buffer, size, record, count).records;
}

uint16_t FAPUT2A(const void* buffer, uint16_t size, uint16_t count, const char* name) {
    return tebo::appendRecords(name, buffer, size, count).records;
}

uint16_t FWPUT2A(const void* buffer, uint16_t size, uint16_t count, const char* name) {
    return tebo::writeNewFile(name, buffer, size, count).records;
}

uint16_t FILEREAD(void* buffer, uint16_t size, uint16_t count, HFILE file) {
    size = effectiveSize(size);
    return static_cast<uint16_t>(readAtPosition(file, buffer, transferBytes(size, count)) / size);
}

uint16_t FILEWRITE(const void* buffer, uint16_t size, uint16_t count, HFILE file) {
    size = effectiveSize(size);
    return static_cast<uint16_t>(tebo::sys::writeAll(file, buffer, transferBytes(size, count)) /
                                 size);
}

HFILE MYOPENFILE(const char* name, OFSTRUCT* info, uint16_t mode) {
    const tebo::OpenedFile opened = tebo::openFile(name, mode);
    if (info) info->nErrCode = opened.created ? 2 : opened.error;
    return opened.file;
}

void FILECLOSE(HFILE file) {
    if (file != HFILE_ERROR) tebo::sys::close(file);
}

int FILECREATE(const char* name) { return tebo::createEmptyFile(name).ok() ? 1 : 0; }

int CHECKFILEEXIST(const char* name) {
    const tebo::OpenedFile opened = tebo::openExistingFile(name, O_RDONLY);
    if (!opened.ok()) return 0;
    FILECLOSE(opened.file);
    return 1;
}

int FILEDELETE(const char* name) { return tebo::deleteFile(name).ok() ? 1 : 0; }

uint32_t GETFILESIZE1(HFILE file) {
    if (lseek(file, 0, SEEK_SET) < 0) return 0;
    off_t end = lseek(file, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<uint32_t>(end);
}

uint32_t GETFILESIZE2(const char* name) {
    OFSTRUCT info;
    HFILE file = MYOPENFILE(name, &info, OF_READ);
    if (file == HFILE_ERROR) return 0;
    uint32_t length = GETFILESIZE1(file);
    FILECLOSE(file);
    return length;
}

uint32_t GETKENSU(const char* name, uint16_t size) {
    return GETFILESIZE2(name) / effectiveSize(size);
}

uint32_t SETFILESIZE1(HFILE file, uint16_t size, uint16_t count) {
    uint32_t old = 0;
    (void)tebo::setFileLength(file, size, count, &old);
    return old;
}

uint32_t SETFILESIZE2(const char* name, uint16_t size, uint16_t count) {
    const tebo::OpenedFile opened = tebo::openFile(name, OF_READWRITE);
    if (!opened.ok()) return 0;
    const uint32_t old = SETFILESIZE1(opened.file, size, count);
    FILECLOSE(opened.file);
    return old;
}

uint16_t FILEGETS(char* buffer, uint16_t bufferSize, HFILE file) {
    std::memset(buffer, 0, bufferSize);
    const off_t start = lseek(file, 0, SEEK_CUR);
    if (start < 0 || bufferSize == 0) return 0;
    // One read of at most a buffer's worth, then the position is set behind what the line
    // used, so the next call starts exactly where this one stopped.
    std::string chunk(bufferSize, '\0');
    const size_t got = readAtPosition(file, chunk.data(), bufferSize);
    uint16_t stored = 0;
    size_t used = 0;
    while (used < got && stored < bufferSize) {
        const char c = chunk[used++];
        if (c == 0x1A) break;
        if (c == '\n') {
            buffer[stored++] = 0;
            break;
        }
        buffer[stored++] = (c == '\r') ? 0 : c;
    }
    lseek(file, start + static_cast<off_t>(used), SEEK_SET);
    return stored;
}

namespace tebo {

size_t readLarge(HFILE file, void* buffer, size_t size) {
    return readAtPosition(file, buffer, size);
}

long long readAt(HFILE file, void* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = sys::pread(file, static_cast<char*>(buffer) + done, size - done,
                                     static_cast<off_t>(offset + done));
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool writeAt(HFILE file, const void* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = sys::pwrite(file, static_cast<const char*>(buffer) + done, size - done,
                                      static_cast<off_t>(offset + done));
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

PackedTime packFatTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                       uint16_t second) {
    const uint16_t years = year >= 1980 ? static_cast<uint16_t>(year - 1980) : year;
    PackedTime p;
    p.date = static_cast<uint16_t>(((years & 0x7F) << 9) | ((month & 0x0F) << 5) | (day & 0x1F));
    p.time = static_cast<uint16_t>(((hour & 0x1F) << 11) | ((minute & 0x3F) << 5) |
                                   ((second / 2) & 0x1F));
    return p;
}

void unpackFatTime(PackedTime p, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                   uint16_t* minute, uint16_t* second) {
    *year = static_cast<uint16_t>((p.date >> 9) + 1980);
    *month = static_cast<uint16_t>((p.date >> 5) & 0x0F);
    *day = static_cast<uint16_t>(p.date & 0x1F);
    *hour = static_cast<uint16_t>(p.time >> 11);
    *minute = static_cast<uint16_t>((p.time >> 5) & 0x3F);
    *second = static_cast<uint16_t>((p.time & 0x1F) * 2);
}

}  // namespace tebo

void GETFILETIME1(HFILE file, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                  uint16_t* minute, uint16_t* second) {
    *year = *month = *day = *hour = *minute = *second = 0;
    struct stat st {};
    if (fstat(file, &st) != 0) return;
    std::tm local{};
    time_t t = st.st_mtime;
    if (!localtime_r(&t, &local)) return;
    // The stamp goes through its packed form, so what is read is what a FAT disk would hold.
    const int y = local.tm_year + 1900;
    const auto packed = tebo::packFatTime(
        static_cast<uint16_t>(y < 1980 ? 1980 : y), static_cast<uint16_t>(local.tm_mon + 1),
        static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
        static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec));
    tebo::unpackFatTime(packed, year, month, day, hour, minute, second);
}

void GETFILETIME2(const char* name, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                  uint16_t* minute, uint16_t* second) {
    const HFILE file = tebo::openExistingFile(name, O_RDONLY).file;
    if (file == HFILE_ERROR) return;
    GETFILETIME1(file, year, month, day, hour, minute, second);
    FILECLOSE(file);
}

void SETFILETIME1(HFILE file, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second) {
    uint16_t y, mo, d, h, mi, s;
    tebo::unpackFatTime(tebo::packFatTime(year, month, day, hour, minute, second), &y, &mo, &d, &h,
                        &mi, &s);
    std::tm local{};
    local.tm_year = y - 1900;
    local.tm_mon = mo - 1;
    local.tm_mday = d;
    local.tm_hour = h;
    local.tm_min = mi;
    local.tm_sec = s;
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    if (t == static_cast<time_t>(-1)) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    futimens(file, times);
}

void SETFILETIME2(const char* name, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second) {
    const HFILE file = tebo::openExistingFile(name, O_RDWR).file;
    if (file == HFILE_ERROR) return;
    SETFILETIME1(file, year, month, day, hour, minute, second);
    FILECLOSE(file);
}

int GETCURRENTDRIVE() { return 2; }

void GETCURRENTDIR(int /*drive*/, char* buffer, uint16_t bufferSize) {
    std::memset(buffer, 0, bufferSize);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || bufferSize == 0) return;
    // Without the leading "/", as the old form gave the directory without its backslash.
    std::strncpy(buffer, cwd + 1, bufferSize - 1);
}

int GETCURRENTDIRPATH(char* buffer, uint16_t bufferSize) {
    std::memset(buffer, 0, bufferSize);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || bufferSize == 0) return 0;
    std::strncpy(buffer, cwd, bufferSize - 1);
    return static_cast<int>(std::strlen(buffer));
}

int EXTRACTDIRNAME(const char* path, char* buffer, uint16_t bufferSize) {
    // The separator "/" never occurs inside a double-byte character, in cp932 or in UTF-8,
    // so the last one found byte by byte is the real one.
    const char* slash = std::strrchr(path, '/');
    if (!slash) return 0;
    std::memset(buffer, 0, bufferSize);
    if (bufferSize == 0) return 0;
    size_t n = std::min(static_cast<size_t>(slash - path), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, path, n);
    return static_cast<int>(n);
}

int GETEXEDIRNAME(void* /*instance*/, char* buffer, uint16_t bufferSize) {
    char exe[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    return EXTRACTDIRNAME(exe, buffer, bufferSize);
}
