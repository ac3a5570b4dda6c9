// SPDX-License-Identifier: GPL-3.0-or-later
// The lean start of the tool: the binary that runs the file commands needs no desktop
// library, and the commands it leaves to its helper behave through it exactly as in the
// helper itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "testsupport/testsupport.h"

using tebo::test::buildProgram;
using tebo::test::lines;
using tebo::test::runProgram;
using tebo::test::ScratchDir;

namespace {

// The NEEDED entries of a binary's dynamic section, as readelf shows them.
std::set<std::string> neededLibraries(const std::string& program) {
    const auto r = runProgram("/usr/bin/readelf", {"-d", "-W", buildProgram(program)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> needed;
    for (const auto& line : lines(r.out)) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        const auto open = line.find('['), close = line.find(']');
        if (open != std::string::npos && close > open)
            needed.insert(line.substr(open + 1, close - open - 1));
    }
    return needed;
}

bool anyStartsWith(const std::set<std::string>& names, const std::string& prefix) {
    for (const auto& n : names)
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(LeanTool, TheToolThatCountsNeedsNoDesktopLibrary) {
    const std::set<std::string> lean = neededLibraries("tebo");
    // The listing was read: the tool needs Qt Core and the suite's library.
    ASSERT_TRUE(anyStartsWith(lean, "libQt6Core.so")) << "no Qt Core among the needed";
    ASSERT_TRUE(anyStartsWith(lean, "libTEBOUTIL.so"));
    const std::set<std::string> full = neededLibraries("tebo-full");
    for (const char* library :
         {"libQt6Gui.so", "libQt6Network.so", "libQt6SerialPort.so", "libharfbuzz.so"}) {
        EXPECT_FALSE(anyStartsWith(lean, library)) << "tebo needs " << library;
        // The helper does need them, so the check above looks at names that really occur.
        EXPECT_TRUE(anyStartsWith(full, library)) << "tebo-full does not need " << library;
    }
}

TEST(LeanTool, CommandsOfTheHelperAnswerThroughTheToolAsInTheHelper) {
    ScratchDir dir;
    const std::string home = dir.file("home");
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"postcard"},
        {"postcard", "--help"},
        {"postcard-layout", dir.file("missing.DAT"), "0"},
        {"dial", "--help"},
        {"dial", dir.file("missing.DAT")},
        {"ask"},
        {"apps", "start"},
        {"frobnicate"},
        {"-h"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> withHome = {"--home", home};
        withHome.insert(withHome.end(), args.begin(), args.end());
        const auto viaTool = runProgram("tebo", withHome);
        const auto direct = runProgram("tebo-full", withHome);
        const std::string what = args.front() + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(viaTool.exitCode, direct.exitCode) << what;
        EXPECT_EQ(viaTool.out, direct.out) << what;
        EXPECT_EQ(viaTool.err, direct.err) << what;
    }
    // The help lists the helper's commands and the tool's own alike.
    const auto help = runProgram("tebo", {"--help"});
    for (const char* synopsis : {"\n  count FILE\n", "\n  ask SERVICE TOPIC ITEM\n"})
        EXPECT_NE(help.out.find(synopsis), std::string::npos) << synopsis;
}

TEST(LeanTool, AMissingHelperIsAFailureNotAnUnknownCommand) {
    ScratchDir dir;
    // The tool alone in a folder of its own, as an install that lost its helper.
    const std::string copy = dir.file("tebo");
    const auto cp = runProgram("/bin/cp", {buildProgram("tebo"), copy});
    ASSERT_EQ(cp.exitCode, 0) << cp.err;
    const auto r = runProgram(copy, {"--home", dir.file("home"), "postcard", "--help"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tebo: cannot run " + dir.file("tebo-full") + ": ", 0), 0u) << r.err;
    // Its own commands still run.
    const auto count = runProgram(copy, {"--home", dir.file("home"), "count", dir.file("none")});
    EXPECT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.out, "0\n");
}
