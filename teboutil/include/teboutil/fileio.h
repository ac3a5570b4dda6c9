// SPDX-License-Identifier: GPL-3.0-or-later
// Record-file I/O: the helpers every program of the suite reaches its binary files through.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

// The exports below keep the old forms, where 0 stands both for "nothing there" and for
// "failed". Each is a thin layer over a function of namespace tebo further down that says
// which it was; new code calls those.
//
// Rules kept by every function here:
//  1. A file is a plain array of records of one size; record n starts at byte n * size.
//  2. A record size of 0 is taken as 1.
//  3. Sizes, record numbers and counts are 16-bit; one transfer moves size * count bytes taken
//     as a 16-bit value. The offset of a record is the full 32-bit product.
//  4. Results are the number of whole records moved; callers compare it with what they asked.
//  5. A function that takes a file name opens and closes the file itself; a handle passed in
//     stays the caller's. Nothing keeps state between calls and nothing shows a message.
//  6. Every system call goes through the fault layer (faults.h), so tests can make it fail.
// File names are native paths (UTF-8 on this system).

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

// Open modes of MYOPENFILE, with the values the old system used.
enum : uint16_t {
    OF_READ = 0x0000,
    OF_WRITE = 0x0001,
    OF_READWRITE = 0x0002,
    OF_CREATE = 0x1000,
};

// What MYOPENFILE reports beside the handle: the error code of a failed open.
struct OFSTRUCT {
    int nErrCode = 0;  // 2 when the file did not exist
};

// Record transfer.
uint16_t FRGET1A(void* buffer, uint16_t size, uint16_t record, uint16_t count, HFILE file);
uint16_t FRGET2A(void* buffer, uint16_t size, uint16_t record, uint16_t count, const char* name);
uint16_t FRPUT1A(const void* buffer, uint16_t size, uint16_t record, uint16_t count, HFILE file);
uint16_t FRPUT2A(const void* buffer, uint16_t size, uint16_t record, uint16_t count,
                 const char* name);
uint16_t FAPUT2A(const void* buffer, uint16_t size, uint16_t count, const char* name);
uint16_t FWPUT2A(const void* buffer, uint16_t size, uint16_t count, const char* name);
uint16_t FILEREAD(void* buffer, uint16_t size, uint16_t count, HFILE file);
uint16_t FILEWRITE(const void* buffer, uint16_t size, uint16_t count, HFILE file);

// Files and sizes.
HFILE MYOPENFILE(const char* name, OFSTRUCT* info, uint16_t mode);
int FILECREATE(const char* name);
int CHECKFILEEXIST(const char* name);
int FILEDELETE(const char* name);
uint32_t GETFILESIZE1(HFILE file);
uint32_t GETFILESIZE2(const char* name);
uint32_t GETKENSU(const char* name, uint16_t size);
uint32_t SETFILESIZE1(HFILE file, uint16_t size, uint16_t count);
uint32_t SETFILESIZE2(const char* name, uint16_t size, uint16_t count);
uint16_t FILEGETS(char* buffer, uint16_t bufferSize, HFILE file);
// Closes a handle that MYOPENFILE returned.
void FILECLOSE(HFILE file);

// File time stamps, kept in the packed FAT form (two-second resolution).
void GETFILETIME1(HFILE file, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                  uint16_t* minute, uint16_t* second);
void GETFILETIME2(const char* name, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                  uint16_t* minute, uint16_t* second);
void SETFILETIME1(HFILE file, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second);
void SETFILETIME2(const char* name, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second);

namespace tebo {

// The permissions of every file the suite creates: the user's own, private to them.
inline constexpr mode_t kNewFileMode = 0600;
// The error a file that is neither a regular file nor a folder (a FIFO, a device, a socket)
// is refused with when it is opened as a file of the suite; systemErrorText says so.
inline constexpr int kNotRegularFile = ENODEV;

// How a read ended. A caller that rewrites a file from what it read goes on only from Ok (or
// from Missing where it creates the file); anything else is reported, never taken as empty.
enum class ReadStatus {
    Ok,          // all that was asked for was read
    Missing,     // the file does not exist
    Unreadable,  // it exists but could not be opened or read; error holds the reason
    Short,       // it ended before what was asked for
};

// The bytes of a read and how it ended.
struct [[nodiscard]] FileRead {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;      // the system's error number when Unreadable
    std::string bytes;  // what was read; for Short the bytes that were there
    bool ok() const { return status == ReadStatus::Ok; }
    bool missing() const { return status == ReadStatus::Missing; }
};

// The whole of a regular file, or its first limit bytes when it is longer (still Ok).
FileRead readFile(const std::string& path, size_t limit = SIZE_MAX);
// Exactly size bytes from offset; Short when the file ends first.
FileRead readRange(const std::string& path, uint64_t offset, size_t size);
// What went wrong, in the program's own words and naming the file ("" for Ok).
std::string readFailureText(const std::string& path, const FileRead& read);
// The system's reason why a file could not be read (a missing permission is one to read).
std::string readErrorText(int error);

// A file's length, or why it is not known. Never creates the file.
struct [[nodiscard]] FileSize {
    ReadStatus status = ReadStatus::Missing;  // Ok, Missing or Unreadable
    int error = 0;
    uint64_t bytes = 0;
    bool ok() const { return status == ReadStatus::Ok; }
};
// The length of a file that can be opened for reading (so a file the user may not read is
// Unreadable, not empty).
FileSize fileSize(const std::string& path);
FileSize fileSize(HFILE file);

// The outcome of an operation with nothing else to report: 0 or the system's error number.
struct [[nodiscard]] IoStatus {
    int error = 0;
    bool ok() const { return error == 0; }
};

// A handle, or why there is none.
struct [[nodiscard]] OpenedFile {
    HFILE file = HFILE_ERROR;
    int error = 0;
    bool created = false;  // the file did not exist and was created empty
    bool ok() const { return file != HFILE_ERROR; }
};
// Opens with the old open-or-create rule of MYOPENFILE (OF_* modes); a file it creates gets
// kNewFileMode.
OpenedFile openFile(const std::string& path, uint16_t mode);
// Opens an existing regular file with open(2) flags; never creates it. Anything else is
// refused without waiting (a FIFO gives kNotRegularFile, a folder EISDIR), and an open for
// writing refuses a symbolic link (ELOOP): no file of the suite is written through a link.
OpenedFile openExistingFile(const std::string& path, int flags);

// Whole records moved by one transfer. Fewer than asked with error 0 means the file ended.
struct [[nodiscard]] Transfer {
    uint16_t records = 0;
    int error = 0;
    bool complete(uint16_t count) const { return error == 0 && records == count; }
};
Transfer readRecords(HFILE file, void* buffer, uint16_t size, uint16_t record, uint16_t count);
Transfer writeRecords(HFILE file, const void* buffer, uint16_t size, uint16_t record,
                      uint16_t count);
// By name. Reading never creates the file (a missing one gives error ENOENT); writing and
// appending create a missing file empty first, as the old exports did.
Transfer readRecords(const std::string& path, void* buffer, uint16_t size, uint16_t record,
                     uint16_t count);
Transfer writeRecords(const std::string& path, const void* buffer, uint16_t size, uint16_t record,
                      uint16_t count);
Transfer appendRecords(const std::string& path, const void* buffer, uint16_t size, uint16_t count);
// Makes path a new file holding exactly these records (created or truncated).
Transfer writeNewFile(const std::string& path, const void* buffer, uint16_t size, uint16_t count);

// Created (kNewFileMode) or truncated to 0 bytes; a link or a non-regular file is refused.
IoStatus createEmptyFile(const std::string& path);
IoStatus deleteFile(const std::string& path);
// Cuts or extends a file to length bytes.
IoStatus truncateFile(const std::string& path, uint64_t length);
// Sets the length to size * count bytes; oldBytes receives the length before.
IoStatus setFileLength(HFILE file, uint16_t size, uint16_t count, uint32_t* oldBytes = nullptr);

// Reads up to size bytes at the current position, beyond the 16-bit limit of one FILEREAD
// (whole files in few calls); fewer at the end of the file or on an error (errno set).
size_t readLarge(HFILE file, void* buffer, size_t size);

// Reads up to size bytes at a 64-bit offset, for files beyond the 16-bit record numbers: the
// bytes read (fewer only at the end of the file), or -1 when the system reported an error
// (errno set).
long long readAt(HFILE file, void* buffer, size_t size, uint64_t offset);
// Writes all size bytes at a 64-bit offset; false with errno set when it could not.
bool writeAt(HFILE file, const void* buffer, size_t size, uint64_t offset);

// The packed FAT date and time words and their inverse.
struct PackedTime {
    uint16_t date = 0;
    uint16_t time = 0;
};
PackedTime packFatTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                       uint16_t second);
void unpackFatTime(PackedTime packed, uint16_t* year, uint16_t* month, uint16_t* day,
                   uint16_t* hour, uint16_t* minute, uint16_t* second);
}  // namespace tebo

// Directories. There are no drive letters here: the current drive is always reported as C:
// and directory texts are plain absolute paths with "/".
int GETCURRENTDRIVE();
void GETCURRENTDIR(int drive, char* buffer, uint16_t bufferSize);
int GETCURRENTDIRPATH(char* buffer, uint16_t bufferSize);
int EXTRACTDIRNAME(const char* path, char* buffer, uint16_t bufferSize);
int GETEXEDIRNAME(void* instance, char* buffer, uint16_t bufferSize);
int PUTPROFILEINSTDIR(const char* key, const char* directory);
int GETPROFILEINSTDIR(const char* key, char* buffer, uint16_t bufferSize);

// Clock.
int GETNOWDATE(uint16_t* year, uint16_t* month, uint16_t* day);
int GETNOWTIME(uint16_t* hour, uint16_t* minute, uint16_t* second);
int GETNOWYOBI(uint16_t year, uint16_t month, uint16_t day);
