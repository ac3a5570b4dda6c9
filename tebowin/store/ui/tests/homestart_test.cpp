// SPDX-License-Identifier: GPL-3.0-or-later
// Every program starts by settling what a killed operation left in the journal: the companion
// programs undo a half-done move before they do anything else, and a journal that must not be
// acted on is told through the messages with the program stopping.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "store/ui/homestart.h"
#include "teboutil/journal.h"
#include "teboutil/ui/messages.h"
#include "testsupport/testsupport.h"

extern char** environ;

namespace tebo::store {
namespace {

using test::ScratchDir;

bool undone(const std::string& home, const std::map<std::string, std::string>& before) {
    for (const auto& [name, bytes] : before)
        if (test::readBytes(home + "/" + name) != bytes) return false;
    return true;
}

TEST(HomeStart, HalfDoneMoveIsUndoneWithoutAMessage) {
    ScratchDir home;
    const auto before = test::halfDoneMove(home.path());
    ui::RecordingMessages messages;
    EXPECT_TRUE(prepareHomeAtStart(nullptr, home.path(), QStringLiteral("TEBOLAY")));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(undone(home.path(), before));
}

TEST(HomeStart, JournalThatMustNotBeActedOnIsToldAndStopsTheProgram) {
    ScratchDir root;
    const std::string home = root.file("home"), copy = root.file("copy");
    std::filesystem::create_directory(home);
    (void)test::halfDoneMove(home);
    std::filesystem::copy(home, copy, std::filesystem::copy_options::recursive);
    const auto before = test::snapshot(root.path());
    ui::RecordingMessages messages;
    EXPECT_FALSE(prepareHomeAtStart(nullptr, copy, QStringLiteral("TEBOZIP")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("TEBOZIP"));
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        QString::fromUtf8("前回中断された操作を完了できません。")));
    EXPECT_EQ(test::snapshot(root.path()), before);
}

// Starts a program of the build without waiting for it; its output goes nowhere.
pid_t start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
    const std::string path = test::buildProgram(program);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool given = name == "TEBO_HOME";
        for (const auto& g : env) given = given || g.compare(0, name.size() + 1, name + "=") == 0;
        if (!given) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(HomeStart, EachCompanionUndoesAHalfDoneMoveAtStart) {
    for (const char* program : {"TEBOPRN", "TEBOLAY", "TEBOZIP", "TEBOCLIP"}) {
        ScratchDir home, runtime, config;
        const auto before = test::halfDoneMove(home.path());
        const pid_t pid = start(program, {"--home", home.path()},
                                {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.path(),
                                 "XDG_CONFIG_HOME=" + config.path()});
        ASSERT_GT(pid, 0) << program;
        // The undo comes before the window; the program is then stopped, whatever it shows.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool done = false;
        while (!(done = undone(home.path(), before)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(done) << program << " did not undo the half-done move";
    }
}

TEST(HomeStart, EachCompanionAnswersHelpAndVersionWithoutAWindow) {
    for (const char* program : {"TEBOPRN", "TEBOLAY", "TEBOZIP", "TEBOCLIP"}) {
        ScratchDir runtime;
        const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                              "XDG_RUNTIME_DIR=" + runtime.path()};
        const test::RunResult version = test::runProgram(program, {"--version"}, env);
        EXPECT_EQ(version.exitCode, 0) << program;
        EXPECT_EQ(version.out, std::string(program) + " " + TEBO_VERSION + "\n");
        const test::RunResult help = test::runProgram(program, {"--help"}, env);
        EXPECT_EQ(help.exitCode, 0) << program;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program;
    }
}

}  // namespace
}  // namespace tebo::store
