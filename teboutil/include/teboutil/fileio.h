// SPDX-License-Identifier: GPL-3.0-or-later
// Record-file I/O: the helpers every program of the suite reaches its binary files through.
#pragma once

#include <cstddef>
#include <cstdint>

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
void GETFILETIME2(const char* name, uint16_t* year, uint16_t* month, uint16_t* day,
                  uint16_t* hour, uint16_t* minute, uint16_t* second);
void SETFILETIME1(HFILE file, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second);
void SETFILETIME2(const char* name, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                  uint16_t minute, uint16_t second);

namespace tebo {
// Reads up to size bytes at the current position, beyond the 16-bit limit of one FILEREAD
// (whole files in few calls); fewer at the end of the file or on an error (errno set).
size_t readLarge(HFILE file, void* buffer, size_t size);

// The packed FAT date and time words and their inverse.
struct PackedTime {
    uint16_t date = 0;
    uint16_t time = 0;
};
PackedTime packFatTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                       uint16_t minute, uint16_t second);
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
