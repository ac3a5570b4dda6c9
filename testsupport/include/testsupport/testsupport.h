// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests share: a scratch directory per test, file bytes, and running the tool.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "teboutil/faults.h"

namespace tebo::test {

// A fresh directory, removed with everything in it when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
long fileSize(const std::string& path);  // -1 when missing
// The names in a directory whose name holds part (every name when part is empty), sorted.
std::vector<std::string> directoryEntries(const std::string& dir, const std::string& part = {});

// "DEVICE INODE" of a file, as a journal names it.
std::string fileId(const std::string& path);
// A complete journal as an operation in home writes it: the header, the operation, the home's
// line, the given lines (each without its line end) and the end line.
std::string journalText(const std::string& home, const std::string& operation,
                        const std::vector<std::string>& lines);

// A move from A.DAT to B.DAT in home killed after its record reached B.DAT, before it left
// A.DAT: the journal records it, B.DAT holds the record a second time. Returns the files as
// they were before the move (what the next start must bring back).
std::map<std::string, std::string> halfDoneMove(const std::string& home);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The path of a program of the build (TEBO_BIN, else beside the test).
std::string buildProgram(const std::string& name);

// Runs a program of the build (TEBO_BIN, else beside the test), or the program at an absolute
// path, with arguments, no shell.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {});
// "tebo --home HOME args..."
RunResult runTebo(const std::string& home, const std::vector<std::string>& args);

// Every regular file below dir (paths relative to it) with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir);

// Makes calls of one kind on files whose path contains pathPart fail with error (the kind's
// typical error when 0), after letting the first skip of them through; while the object lives.
class FailCalls {
  public:
    FailCalls(faults::Op op, std::string pathPart, int error = 0, int skip = 0);
    ~FailCalls();
    FailCalls(const FailCalls&) = delete;
    FailCalls& operator=(const FailCalls&) = delete;
    int failed() const;  // calls made to fail so far
};

// The error-at-the-Nth-operation loop. The operation runs once without faults to count its
// file-system calls and see what it leaves; then, for every n, on a fresh directory made by
// setup, its n-th call fails with the call's typical error (ENOSPC, EIO, EACCES). A run that
// reports failure must leave every file byte-identical to what setup made; a run that reports
// success must leave what the fault-free run left. Every run reads the clock the fault-free run
// read (the caller's fixed clock, else the time the loop began), so time stamps agree.
struct FaultLoop {
    int operations = 0;        // calls of the fault-free run, each failed once
    int reportedFailures = 0;  // runs that reported their failure
    int unchanged = 0;         // of those, runs that left every file byte-identical
    std::vector<std::string> problems;
};
FaultLoop failAtEveryOperation(const std::function<void(const std::string& dir)>& setup,
                               const std::function<bool(const std::string& dir)>& operation);
// One line of figures for the test log: "NAME: N operations failed one at a time, ...".
std::string describe(const std::string& name, const FaultLoop& loop);

// The kill-at-the-Nth-operation loop. The operation runs once without a kill to see what it
// leaves; then, for n = 0, 1, ... until a run gets through, on a fresh directory made by setup,
// it runs in a child process that is killed at its n-th file-system call, and recover (the
// next start) runs here. Every directory must then be byte-identical to what setup made or to
// what the run without a kill left. The clock is pinned as in the fault loop.
struct KillLoop {
    int kills = 0;    // runs killed
    int neither = 0;  // of those, directories neither as before nor as after
    std::vector<std::string> problems;
};
KillLoop killAtEveryOperation(const std::function<void(const std::string& dir)>& setup,
                              const std::function<bool(const std::string& dir)>& operation,
                              const std::function<bool(const std::string& dir)>& recover);
// The same with kills at random moments of a run (SIGKILL after a pause drawn from how long a
// run takes), until kills runs were killed; seed makes the moments repeatable.
KillLoop killAtRandomMoments(const std::function<void(const std::string& dir)>& setup,
                             const std::function<bool(const std::string& dir)>& operation,
                             const std::function<bool(const std::string& dir)>& recover, int kills,
                             unsigned seed);
// "NAME: N kills, M directories neither before nor after the next start".
std::string describe(const std::string& name, const KillLoop& loop);

// Runs body in a child process as an ordinary user (nobody) when this process runs as root,
// else as this user; returns the child's exit code. The body makes its own scratch
// directories, so they belong to that user.
int asOrdinaryUser(const std::function<int()>& body);

}  // namespace tebo::test
