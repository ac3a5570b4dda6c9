// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting, restoring, moving and merging killed at every file operation: every record is
// still somewhere, and at most once in its own file.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "store/carry.h"
#include "store/datafile.h"
#include "store/deletion.h"
#include "teboutil/faults.h"
#include "testsupport/testsupport.h"

using namespace tebo::store;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

int g_countdown;
int dieAtCountdown(tebo::faults::Op) {
    if (--g_countdown < 0) _exit(42);
    return 0;
}

void writeFile(const std::string& path, const std::string& prefix, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        Record r;
        r.setText(offset::kSignature, kSignatureWidth, kSignature);
        r.setText(field::kName, prefix + std::to_string(i));
        bytes.append(r.data(), kRecordSize);
    }
    writeBytes(path, bytes);
}

// How often each name lies in the file, not counting records marked for removal.
std::map<std::string, int> live(const std::string& path) {
    std::map<std::string, int> out;
    forEachRecord(path, [&](int, const Record& r) {
        if (r.byte(offset::kState) != kStateMarkedForRemoval)
            ++out[std::string(r.text(field::kName))];
        return true;
    });
    return out;
}

// Runs the operation in a child that dies at its n-th file operation, for n = 0, 1, ... until
// a run gets through, calling check after every run.
void killAtEveryOperation(const std::function<void(ScratchDir&)>& setup,
                          const std::function<void(ScratchDir&)>& operation,
                          const std::function<void(ScratchDir&, const std::string&)>& check) {
    bool finished = false;
    for (int stopAt = 0; !finished && stopAt < 2000; ++stopAt) {
        ScratchDir dir;
        setup(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_countdown = stopAt;
            tebo::faults::setHook(dieAtCountdown);
            operation(dir);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        check(dir, "stopped at operation " + std::to_string(stopAt));
    }
    EXPECT_TRUE(finished);
}

}  // namespace

TEST(KillSafety, DeleteThenRestore) {
    killAtEveryOperation(
        [](ScratchDir& d) { writeFile(d.file("TEBO01.DAT"), "p", 6); },
        [](ScratchDir& d) {
            int16_t page = 2;
            deleteRecord(d.file("TEBO01.DAT"), d.file("TEBO@DEL.DAT"), 2, page, 6);
            page = 0;
            deleteRecord(d.file("TEBO01.DAT"), d.file("TEBO@DEL.DAT"), 0, page, 5);
            restoreDeleted(d.file("TEBO@DEL.DAT"), {0, 1}, d.file("TEBO02.DAT"));
        },
        [](ScratchDir& d, const std::string& when) {
            const auto one = live(d.file("TEBO01.DAT")), two = live(d.file("TEBO02.DAT"));
            const auto store = live(d.file("TEBO@DEL.DAT"));
            for (int i = 0; i < 6; ++i) {
                const std::string name = "p" + std::to_string(i);
                const int inOne = one.count(name) ? one.at(name) : 0;
                const int inTwo = two.count(name) ? two.at(name) : 0;
                const int inStore = store.count(name) ? store.at(name) : 0;
                EXPECT_GE(inOne + inTwo + inStore, 1) << when << ": " << name << " lost";
                EXPECT_LE(inOne, 1) << when << ": " << name << " doubled";
                EXPECT_LE(inTwo, 1) << when << ": " << name << " doubled";
            }
        });
}

TEST(KillSafety, Move) {
    killAtEveryOperation(
        [](ScratchDir& d) {
            writeFile(d.file("A.DAT"), "a", 5);
            writeFile(d.file("B.DAT"), "b", 2);
        },
        [](ScratchDir& d) {
            carryRecords(d.file("A.DAT"), d.file("B.DAT"), {4, 1, 2}, CarryMode::Move);
        },
        [](ScratchDir& d, const std::string& when) {
            const auto a = live(d.file("A.DAT")), b = live(d.file("B.DAT"));
            for (int i = 0; i < 5; ++i) {
                const std::string name = "a" + std::to_string(i);
                const int inA = a.count(name) ? a.at(name) : 0;
                const int inB = b.count(name) ? b.at(name) : 0;
                EXPECT_GE(inA + inB, 1) << when << ": " << name << " lost";
                EXPECT_LE(inA, 1) << when;
                EXPECT_LE(inB, 1) << when;
            }
            EXPECT_EQ(b.at("b0") + b.at("b1"), 2) << when;
        });
}

TEST(KillSafety, MergeLeavesTheDestinationOldOrMerged) {
    killAtEveryOperation(
        [](ScratchDir& d) {
            writeFile(d.file("A.DAT"), "a", 3);
            writeFile(d.file("B.DAT"), "b", 4);
            writeFile(d.file("D.DAT"), "d", 2);
        },
        [](ScratchDir& d) {
            mergeDataFiles({d.file("A.DAT"), d.file("B.DAT")}, d.file("D.DAT"),
                           mergeWorkFile(d.path()), [] { return MergeSave::Append; });
        },
        [](ScratchDir& d, const std::string& when) {
            const int n = CountRecords(d.file("D.DAT"));
            EXPECT_TRUE(n == 2 || n == 9) << when << ": " << n << " records";
            EXPECT_EQ(CountRecords(d.file("A.DAT")), 3);
            EXPECT_EQ(CountRecords(d.file("B.DAT")), 4);
        });
}
