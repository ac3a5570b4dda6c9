// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "teboutil/clock.h"

extern char** environ;

namespace tebo::test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tebo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::vector<std::string> directoryEntries(const std::string& dir, const std::string& part) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.find(part) != std::string::npos) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string fileId(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

std::string journalText(const std::string& home, const std::string& operation,
                        const std::vector<std::string>& lines) {
    std::string text = "TEBO journal 2\noperation " + operation + "\nhome " + fileId(home) + " " +
                       std::filesystem::canonical(home).string() + "\n";
    for (const auto& line : lines) text += line + "\n";
    return text + "end\n";
}

std::map<std::string, std::string> halfDoneMove(const std::string& home) {
    const std::string a(3 * 1024, 'a'), b(2 * 1024, 'b');
    writeBytes(home + "/A.DAT", a);
    writeBytes(home + "/B.DAT", b + a.substr(0, 1024));
    const std::string dir = std::filesystem::canonical(home).string();
    writeBytes(home + "/TEBO@JNL.DAT",
               journalText(home, "move",
                           {"commit " + fileId(home + "/A.DAT") + " " + dir + "/A.DAT",
                            "append 2048 " + fileId(home + "/B.DAT") + " " + dir + "/B.DAT"}));
    return {{"A.DAT", a}, {"B.DAT", b}, {"TEBO@JNL.DAT", ""}};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

namespace {
std::string binDir() {
    if (const char* d = std::getenv("TEBO_BIN")) return d;
    char exe[4096] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string p(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

}  // namespace

std::string buildProgram(const std::string& name) { return binDir() + "/" + name; }

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv) {
    const std::string path =
        !program.empty() && program[0] == '/' ? program : binDir() + "/" + program;
    ScratchDir capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // A variable given in extraEnv replaces the one inherited.
    auto given = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const auto& e : extraEnv)
            if (std::string_view(e).substr(0, e.find('=')) == name) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!given(*e)) envStrings.emplace_back(*e);
    for (const auto& e : extraEnv) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + path;
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(outPath);
    result.err = readBytes(errPath);
    return result;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        files[std::filesystem::relative(it->path(), dir).string()] = readBytes(it->path().string());
    }
    return files;
}

namespace {
// What the hooks below count and fail. One hook is in place at a time.
struct FaultPlan {
    faults::Op op = faults::Op::Open;
    std::string pathPart;
    int error = 0;
    int skip = 0;
    int failed = 0;
    // For the loop: calls seen and the one to fail (-1: none).
    int seen = 0;
    int failAt = -1;
    faults::Call failedCall{faults::Op::Open, {}};
    std::string failedPath;
};
FaultPlan g_plan;

int failMatching(const faults::Call& call) {
    if (call.op != g_plan.op || call.path.find(g_plan.pathPart) == std::string_view::npos) return 0;
    if (g_plan.skip > 0) {
        --g_plan.skip;
        return 0;
    }
    ++g_plan.failed;
    return g_plan.error ? g_plan.error : faults::typicalError(call.op);
}

int failNth(const faults::Call& call) {
    if (g_plan.seen++ != g_plan.failAt) return 0;
    g_plan.failedCall = call;
    g_plan.failedPath = std::string(call.path);
    return faults::typicalError(call.op);
}

const char* opName(faults::Op op) {
    switch (op) {
        case faults::Op::Open:
            return "open";
        case faults::Op::Read:
            return "read";
        case faults::Op::Write:
            return "write";
        case faults::Op::Truncate:
            return "truncate";
        case faults::Op::Sync:
            return "sync";
        case faults::Op::Rename:
            return "rename";
        case faults::Op::Unlink:
            return "unlink";
        case faults::Op::Stat:
            return "stat";
        case faults::Op::Lock:
            return "lock";
    }
    return "?";
}
}  // namespace

FailCalls::FailCalls(faults::Op op, std::string pathPart, int error, int skip) {
    g_plan = FaultPlan{};
    g_plan.op = op;
    g_plan.pathPart = std::move(pathPart);
    g_plan.error = error;
    g_plan.skip = skip;
    faults::setHook(failMatching);
}

FailCalls::~FailCalls() { faults::setHook(nullptr); }

int FailCalls::failed() const { return g_plan.failed; }

FaultLoop failAtEveryOperation(const std::function<void(const std::string& dir)>& setup,
                               const std::function<bool(const std::string& dir)>& operation) {
    // Every run reads the clock as the fault-free run did: a run that succeeds must leave
    // exactly what that one left, and time stamps written a second later would differ. A
    // clock the caller fixed stays as it is.
    const struct PinnedClock {
        std::optional<ClockReading> before = setFixedClock(now());
        ~PinnedClock() { setFixedClock(before); }
    } pinned;
    FaultLoop loop;
    std::map<std::string, std::string> expected;
    {
        ScratchDir dir;
        setup(dir.path());
        g_plan = FaultPlan{};
        faults::setHook(failNth);
        const bool ok = operation(dir.path());
        faults::setHook(nullptr);
        loop.operations = g_plan.seen;
        if (!ok) {
            loop.problems.push_back("the operation fails without any fault");
            return loop;
        }
        expected = snapshot(dir.path());
    }
    for (int n = 0; n < loop.operations; ++n) {
        ScratchDir dir;
        setup(dir.path());
        const auto before = snapshot(dir.path());
        g_plan = FaultPlan{};
        g_plan.failAt = n;
        faults::setHook(failNth);
        const bool ok = operation(dir.path());
        faults::setHook(nullptr);
        const auto after = snapshot(dir.path());
        std::string what = "call " + std::to_string(n) + " (" + opName(g_plan.failedCall.op) + " " +
                           g_plan.failedPath + ")";
        if (ok) {
            if (after != expected)
                loop.problems.push_back(what + ": reported success, files differ");
            continue;
        }
        ++loop.reportedFailures;
        if (after == before)
            ++loop.unchanged;
        else
            loop.problems.push_back(what + ": reported failure, files changed");
    }
    return loop;
}

std::string describe(const std::string& name, const FaultLoop& loop) {
    return name + ": " + std::to_string(loop.operations) + " operations failed one at a time, " +
           std::to_string(loop.reportedFailures) + " failures reported, " +
           std::to_string(loop.unchanged) + " of them with every file byte-identical";
}

namespace {
int g_killCountdown = 0;
int killAtCountdown(faults::Op) {
    if (--g_killCountdown < 0) _exit(42);
    return 0;
}

// What setup makes and what a run without a kill leaves; false with a problem when the run
// fails.
bool beforeAndAfter(const std::function<void(const std::string& dir)>& setup,
                    const std::function<bool(const std::string& dir)>& operation, KillLoop& loop,
                    std::map<std::string, std::string>& before,
                    std::map<std::string, std::string>& after) {
    ScratchDir dir;
    setup(dir.path());
    before = snapshot(dir.path());
    if (!operation(dir.path())) {
        loop.problems.push_back("the operation fails without a kill");
        return false;
    }
    after = snapshot(dir.path());
    return true;
}
}  // namespace

KillLoop killAtEveryOperation(const std::function<void(const std::string& dir)>& setup,
                              const std::function<bool(const std::string& dir)>& operation,
                              const std::function<bool(const std::string& dir)>& recover) {
    const struct PinnedClock {
        std::optional<ClockReading> before = setFixedClock(now());
        ~PinnedClock() { setFixedClock(before); }
    } pinned;
    KillLoop loop;
    std::map<std::string, std::string> before, after;
    if (!beforeAndAfter(setup, operation, loop, before, after)) return loop;
    bool through = false;
    for (int n = 0; !through && n < 20000; ++n) {
        ScratchDir dir;
        setup(dir.path());
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            loop.problems.push_back("fork failed");
            return loop;
        }
        if (child == 0) {
            g_killCountdown = n;
            faults::setHook(killAtCountdown);
            _exit(operation(dir.path()) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        through = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::string what = "killed at call " + std::to_string(n);
        if (!through) {
            ++loop.kills;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 42)
                loop.problems.push_back(what + ": the operation failed instead");
        }
        if (!recover(dir.path())) loop.problems.push_back(what + ": the next start failed");
        const auto now = snapshot(dir.path());
        if (now != before && now != after) {
            ++loop.neither;
            loop.problems.push_back(what + ": the directory is neither as before nor as after");
        }
    }
    if (!through) loop.problems.push_back("no run got through");
    return loop;
}

KillLoop killAtRandomMoments(const std::function<void(const std::string& dir)>& setup,
                             const std::function<bool(const std::string& dir)>& operation,
                             const std::function<bool(const std::string& dir)>& recover, int kills,
                             unsigned seed) {
    const struct PinnedClock {
        std::optional<ClockReading> before = setFixedClock(now());
        ~PinnedClock() { setFixedClock(before); }
    } pinned;
    KillLoop loop;
    std::map<std::string, std::string> before, after;
    if (!beforeAndAfter(setup, operation, loop, before, after)) return loop;
    std::mt19937 random(seed);
    long runMicros = 1;
    {
        ScratchDir dir;
        setup(dir.path());
        const auto start = std::chrono::steady_clock::now();
        (void)operation(dir.path());
        runMicros = std::max<long>(1, std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
    }
    for (int round = 0; loop.kills < kills && round < 20 * kills; ++round) {
        ScratchDir dir;
        setup(dir.path());
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            loop.problems.push_back("fork failed");
            return loop;
        }
        if (child == 0) _exit(operation(dir.path()) ? 0 : 1);
        const timespec pause{
            0, static_cast<long>(random() % static_cast<unsigned long>(runMicros)) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A run that ended before its kill narrows the moments, a killed one widens them.
        if (WIFSIGNALED(status)) {
            ++loop.kills;
            runMicros = runMicros * 21 / 20 + 1;
        } else {
            runMicros = std::max<long>(1, runMicros * 9 / 10);
        }
        const std::string what = "round " + std::to_string(round);
        if (!recover(dir.path())) loop.problems.push_back(what + ": the next start failed");
        const auto now = snapshot(dir.path());
        if (now != before && now != after) {
            ++loop.neither;
            loop.problems.push_back(what + ": the directory is neither as before nor as after");
        }
    }
    if (loop.kills < kills) loop.problems.push_back("too few runs could be killed");
    return loop;
}

std::string describe(const std::string& name, const KillLoop& loop) {
    return name + ": " + std::to_string(loop.kills) + " kills, " + std::to_string(loop.neither) +
           " directories neither before nor after the next start";
}

int asOrdinaryUser(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* user = getpwnam("nobody");
            const gid_t gid = user ? user->pw_gid : 65534;
            const uid_t uid = user ? user->pw_uid : 65534;
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
        }
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult runTebo(const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", home};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("tebo", all);
}

}  // namespace tebo::test
