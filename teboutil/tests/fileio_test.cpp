// SPDX-License-Identifier: GPL-3.0-or-later
// The record-file helpers and the clock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "teboutil/atomicfile.h"
#include "teboutil/clock.h"
#include "teboutil/faults.h"
#include "teboutil/fileio.h"
#include "testsupport/testsupport.h"

using tebo::test::fileSize;
using tebo::test::readBytes;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

TEST(RecordTransfer, MissingFileIsCreatedEmptyAndCountsZero) {
    ScratchDir dir;
    const std::string f = dir.file("NEW.DAT");
    char buffer[1024];
    EXPECT_EQ(FRGET2A(buffer, 1024, 0, 1, f.c_str()), 0);
    EXPECT_EQ(fileSize(f), 0);
    const std::string g = dir.file("OTHER.DAT");
    EXPECT_EQ(GETKENSU(g.c_str(), 1024), 0u);
    EXPECT_EQ(fileSize(g), 0);
    // In a missing directory nothing can be created: the count is 0 all the same.
    EXPECT_EQ(GETKENSU(dir.file("no/such/dir.DAT").c_str(), 1024), 0u);
}

TEST(RecordTransfer, CountsWholeRecordsAndSizeZeroMeansOne) {
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, std::string(2100, 'x'));
    EXPECT_EQ(GETKENSU(f.c_str(), 1024), 2u);
    EXPECT_EQ(GETKENSU(f.c_str(), 0), 2100u);
}

TEST(RecordTransfer, PartialRecordIsNotRead) {
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    char buffer[1024];
    writeBytes(f, std::string(3 * 1024 + 100, 'x'));
    HFILE h = MYOPENFILE(f.c_str(), nullptr, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(FRGET1A(buffer, 1024, 3, 1, h), 0);
    FILECLOSE(h);
    writeBytes(f, std::string(4 * 1024, 'x'));
    h = MYOPENFILE(f.c_str(), nullptr, OF_READ);
    EXPECT_EQ(FRGET1A(buffer, 1024, 3, 1, h), 1);
    FILECLOSE(h);
}

TEST(RecordTransfer, WritesBeyondTheEndAppendAndReplace) {
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    const std::string rec(73, 'r');
    EXPECT_EQ(FAPUT2A(rec.data(), 73, 1, f.c_str()), 1);  // missing file: created
    EXPECT_EQ(readBytes(f), rec);
    EXPECT_EQ(FRPUT2A(rec.data(), 73, 4, 1, f.c_str()), 1);  // gap filled with zero bytes
    EXPECT_EQ(fileSize(f), 5 * 73);
    EXPECT_EQ(readBytes(f).substr(73, 73), std::string(73, '\0'));
    EXPECT_EQ(FWPUT2A("ab", 1, 2, f.c_str()), 2);
    EXPECT_EQ(readBytes(f), "ab");
}

TEST(RecordTransfer, SetFileSizeCutsAndExtendsWithZeros) {
    ScratchDir dir;
    const std::string f = dir.file("L.DAT");
    writeBytes(f, std::string(1533, 'x'));
    EXPECT_EQ(SETFILESIZE2(f.c_str(), 73, 20), 1533u);
    EXPECT_EQ(fileSize(f), 1460);
    writeBytes(f, "abc");
    EXPECT_EQ(SETFILESIZE2(f.c_str(), 73, 20), 3u);
    const std::string bytes = readBytes(f);
    EXPECT_EQ(bytes.size(), 1460u);
    EXPECT_EQ(bytes.substr(0, 3), "abc");
    EXPECT_EQ(bytes.find_first_not_of('\0', 3), std::string::npos);
}

TEST(TextLines, FileGetsReadsLinesAndStopsAtTheEndMark) {
    ScratchDir dir;
    const std::string f = dir.file("T.TXT");
    writeBytes(f, std::string("A\r\nB\x1A"
                              "C"));
    HFILE h = MYOPENFILE(f.c_str(), nullptr, OF_READ);
    char line[16];
    EXPECT_EQ(FILEGETS(line, sizeof line, h), 3);
    EXPECT_STREQ(line, "A");
    EXPECT_EQ(FILEGETS(line, sizeof line, h), 1);
    EXPECT_STREQ(line, "B");
    EXPECT_EQ(FILEGETS(line, sizeof line, h), 1);
    EXPECT_STREQ(line, "C");
    EXPECT_EQ(FILEGETS(line, sizeof line, h), 0);
    FILECLOSE(h);
}

TEST(TextLines, LineLongerThanTheBufferContinuesInTheNextCall) {
    ScratchDir dir;
    const std::string f = dir.file("T.TXT");
    writeBytes(f, "ABCDEF\n\n");
    HFILE h = MYOPENFILE(f.c_str(), nullptr, OF_READ);
    char line[4];
    EXPECT_EQ(FILEGETS(line, sizeof line, h), 4);
    EXPECT_EQ(std::string(line, 4), "ABCD");
    char rest[16];
    EXPECT_EQ(FILEGETS(rest, sizeof rest, h), 3);
    EXPECT_STREQ(rest, "EF");
    EXPECT_EQ(FILEGETS(rest, sizeof rest, h), 1);  // the empty line: its line feed only
    FILECLOSE(h);
}

TEST(Directories, ExtractDirName) {
    struct Case {
        const char* path;
        int result;
        const char* dir;
    } cases[] = {
        {"/home/user/tebo/TEBOWIN", 15, "/home/user/tebo"},
        {"/TEBOWIN", 0, ""},
        {"TEBOWIN", 0, "untouched"},
        // 0x95 0x5C is one double-byte character whose second byte is a backslash: no
        // separator at all.
        {"\x95\x5C", 0, "untouched"},
        {"\x95\x5C/\x95\x5C", 2, "\x95\x5C"},
    };
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(EXTRACTDIRNAME(c.path, buffer, sizeof buffer), c.result) << c.path;
        EXPECT_STREQ(buffer, c.dir) << c.path;
    }
}

TEST(FileTimes, PackedRoundTripRoundsSecondsDown) {
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, "x");
    SETFILETIME2(f.c_str(), 1997, 3, 1, 13, 45, 31);
    uint16_t y = 1, mo = 1, d = 1, h = 1, mi = 1, s = 1;
    GETFILETIME2(f.c_str(), &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}),
              (std::array<int, 6>{1997, 3, 1, 13, 45, 30}));
    // Setting what was read leaves the stamp as it is.
    SETFILETIME2(f.c_str(), y, mo, d, h, mi, s);
    uint16_t y2, mo2, d2, h2, mi2, s2;
    GETFILETIME2(f.c_str(), &y2, &mo2, &d2, &h2, &mi2, &s2);
    EXPECT_EQ((std::array<int, 6>{y2, mo2, d2, h2, mi2, s2}),
              (std::array<int, 6>{y, mo, d, h, mi, s}));
    // A missing file leaves the outputs as they were.
    GETFILETIME2(dir.file("none").c_str(), &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(y, 1997);
}

TEST(FileTimes, PackedForm) {
    const auto p = tebo::packFatTime(1997, 3, 1, 13, 45, 31);
    EXPECT_EQ(p.date, (1997 - 1980) * 512 + 3 * 32 + 1);
    EXPECT_EQ(p.time, 13 * 2048 + 45 * 32 + 15);
}

TEST(Clock, DayOfWeek) {
    EXPECT_EQ(GETNOWYOBI(1997, 3, 1), 6);
    EXPECT_EQ(GETNOWYOBI(97, 3, 1), 6);
    EXPECT_EQ(GETNOWYOBI(2000, 1, 1), 6);
    EXPECT_EQ(GETNOWYOBI(2026, 12, 20), 0);
}

TEST(Clock, FixedClockGivesTheStamp) {
    tebo::setFixedClock(tebo::ClockReading{2024, 2, 29, 23, 59, 58, 7});
    uint16_t y, m, d, h, mi, s;
    EXPECT_EQ(GETNOWDATE(&y, &m, &d), 4);  // a Thursday
    EXPECT_EQ(GETNOWTIME(&h, &mi, &s), 7);
    EXPECT_EQ(tebo::timeStamp(tebo::now()), "2024022923595807");
    tebo::setFixedClock(std::nullopt);
}

TEST(Directories, CurrentDirectoryTexts) {
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    char path[64] = "x", dir[64] = "x";
    EXPECT_EQ(GETCURRENTDIRPATH(path, sizeof path), 1);
    EXPECT_STREQ(path, "/");  // the root alone
    GETCURRENTDIR(0, dir, sizeof dir);
    EXPECT_STREQ(dir, "");
    ASSERT_EQ(chdir("/tmp"), 0);
    GETCURRENTDIR(0, dir, sizeof dir);
    EXPECT_STREQ(dir, "tmp");  // without the leading separator
    EXPECT_EQ(GETCURRENTDRIVE(), 2);
    ASSERT_EQ(chdir(saved), 0);
}

// The well-named reads tell a missing file, one that cannot be opened or read, and one that
// ends too early apart, where the old exports give 0 for all of them.
TEST(FileReads, TellMissingUnreadableAndShortApart) {
    using tebo::ReadStatus;
    using tebo::faults::Op;
    ScratchDir dir;
    const std::string f = dir.file("A.DAT");
    writeBytes(f, std::string(100, 'x'));
    const std::string missing = dir.file("NONE.DAT");
    EXPECT_EQ(tebo::readFile(missing).status, ReadStatus::Missing);
    EXPECT_EQ(tebo::fileSize(missing).status, ReadStatus::Missing);
    EXPECT_FALSE(tebo::test::exists(missing));  // reading never creates

    const auto whole = tebo::readFile(f);
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(whole.bytes.size(), 100u);
    EXPECT_EQ(tebo::readFile(f, 10).bytes, std::string(10, 'x'));
    const auto tail = tebo::readRange(f, 90, 20);
    EXPECT_EQ(tail.status, ReadStatus::Short);
    EXPECT_EQ(tail.bytes.size(), 10u);
    char buffer[64];
    const auto records = tebo::readRecords(f, buffer, 32, 0, 2);
    EXPECT_TRUE(records.complete(2));
    const auto beyond = tebo::readRecords(f, buffer, 32, 3, 1);
    EXPECT_EQ(beyond.records, 0);
    EXPECT_EQ(beyond.error, 0);  // the end of the file, not a failure
    {
        tebo::test::FailCalls eio(Op::Read, "A.DAT");
        const auto read = tebo::readFile(f);
        EXPECT_EQ(read.status, ReadStatus::Unreadable);
        EXPECT_EQ(read.error, EIO);
        EXPECT_NE(tebo::readFailureText(f, read).find("入出力エラー"), std::string::npos);
        EXPECT_EQ(tebo::readRecords(f, buffer, 32, 0, 1).error, EIO);
        // A fault names its file: other files read as ever.
        writeBytes(dir.file("B.DAT"), "b");
        EXPECT_TRUE(tebo::readFile(dir.file("B.DAT")).ok());
        EXPECT_EQ(eio.failed(), 2);
    }
    {
        tebo::test::FailCalls eacces(Op::Open, "A.DAT");
        const auto size = tebo::fileSize(f);
        EXPECT_EQ(size.status, ReadStatus::Unreadable);
        EXPECT_EQ(size.error, EACCES);
        EXPECT_EQ(GETFILESIZE2(f.c_str()), 0u);  // the old form cannot say
    }
    EXPECT_EQ(tebo::readFile(f).bytes, std::string(100, 'x'));
}

// A FIFO, a folder or a link where a file of the suite should be: every open refuses at once
// (a FIFO without a writer would otherwise hold the program forever), and no write goes
// through a link to the file it points to. Reading through a link still reads its file.
TEST(FileOpens, NonRegularFilesAreRefusedAtOnceAndLinksAreNeverWrittenThrough) {
    ScratchDir dir;
    const std::string fifo = dir.file("FIFO.DAT");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.file("FOLDER.DAT");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string victim = dir.file("victim");
    writeBytes(victim, std::string(64, 'v'));
    const std::string link = dir.file("LINK.DAT");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const std::string dangling = dir.file("DANGLING.DAT");
    ASSERT_EQ(symlink(dir.file("made-through-link").c_str(), dangling.c_str()), 0);

    const std::string record(32, 'r');
    char buffer[32];
    using Call = std::function<int(const std::string&)>;
    const struct {
        const char* name;
        Call call;  // the error number it ended with
        bool writes;
    } calls[] = {
        {"readRange", [](const std::string& p) { return tebo::readRange(p, 0, 32).error; }, false},
        {"fileSize", [](const std::string& p) { return tebo::fileSize(p).error; }, false},
        {"readRecords",
         [&](const std::string& p) { return tebo::readRecords(p, buffer, 32, 0, 1).error; }, false},
        {"writeRecords",
         [&](const std::string& p) { return tebo::writeRecords(p, record.data(), 32, 0, 1).error; },
         true},
        {"appendRecords",
         [&](const std::string& p) { return tebo::appendRecords(p, record.data(), 32, 1).error; },
         true},
        {"writeNewFile",
         [&](const std::string& p) { return tebo::writeNewFile(p, record.data(), 32, 1).error; },
         true},
        {"createEmptyFile", [](const std::string& p) { return tebo::createEmptyFile(p).error; },
         true},
        {"truncateFile", [](const std::string& p) { return tebo::truncateFile(p, 0).error; }, true},
    };
    alarm(20);  // a call that waits on the FIFO ends the test run instead of hanging it
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(fifo), tebo::kNotRegularFile);
        EXPECT_EQ(c.call(folder), EISDIR);
        if (c.writes) {
            EXPECT_EQ(c.call(link), ELOOP);
            EXPECT_EQ(c.call(dangling), ELOOP);
        } else {
            EXPECT_EQ(c.call(link), 0);
        }
    }
    alarm(0);
    EXPECT_EQ(readBytes(victim), std::string(64, 'v'));
    EXPECT_FALSE(tebo::test::exists(dir.file("made-through-link")));
    EXPECT_NE(tebo::systemErrorText(tebo::kNotRegularFile).find("通常のファイルではありません"),
              std::string::npos);
}

// What the suite creates is private to the user, whatever the umask lets through.
TEST(FileOpens, NewFilesAreTheUsersAlone) {
    ScratchDir dir;
    const mode_t saved = umask(022);
    const std::string record(32, 'r');
    const std::string files[] = {dir.file("A.DAT"), dir.file("B.DAT"), dir.file("C.DAT")};
    EXPECT_TRUE(tebo::appendRecords(files[0], record.data(), 32, 1).complete(1));
    EXPECT_TRUE(tebo::createEmptyFile(files[1]).ok());
    char buffer[32];
    EXPECT_EQ(FRGET2A(buffer, 32, 0, 1, files[2].c_str()), 0);  // the old rule creates it
    umask(saved);
    for (const std::string& f : files) {
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}
