// SPDX-License-Identifier: GPL-3.0-or-later
// tebo dial against the fake modem: the exact bytes sent, the answers printed, the hang-up,
// the settings that choose the command and the port, and the failures.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "base/settingsrecord.h"
#include "fakemodem.h"
#include "testsupport/testsupport.h"

using namespace tebo;
using test::FakeModem;
using test::runTebo;

namespace {

// A home with one record: home 03-1111-2222, mobile 090-333-4444, dial header "0,".
std::string homeWithRecord(const test::ScratchDir& dir) {
    const std::string home = dir.path();
    EXPECT_EQ(runTebo(home, {"add", "@1", "名前=山田", "電話番号=03-1111-2222",
                             "携帯電話=090-333-4444", "ダイヤルヘッダ=0,"})
                  .exitCode,
              0);
    return home;
}

// Port 1 (COM2), push-button dialling, speaker L2.
void setDialSettings(const std::string& home) {
    const std::string path = base::settingsRecordPath(home);
    ASSERT_TRUE(base::ensureSettingsRecordFile(path));
    base::SettingsRecord r;
    ASSERT_TRUE(base::readSettingsRecord(path, r));
    r.setByte(base::RecordByte::DialPort, 1);
    r.setByte(base::RecordByte::DialLineType, 0);
    r.setByte(base::RecordByte::SpeakerVolume, 2);
    ASSERT_TRUE(base::writeSettingsRecord(path, r));
}

}  // namespace

TEST(DialCli, DryRunPrintsTheCommand) {
    test::ScratchDir dir;
    const std::string home = homeWithRecord(dir);
    // Without a settings record: COM1, "T", "L0".
    auto r = runTebo(home, {"dial", "@1", "0", "--kind", "1", "--dry-run"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ATL0DT090-333-4444;\\r\\n\n");
    setDialSettings(home);
    r = runTebo(home, {"dial", "@1", "0", "--kind", "0", "--header", "--dry-run"});
    EXPECT_EQ(r.out, "ATL2DT0,03-1111-2222;\\r\\n\n");
}

TEST(DialCli, DialsTheModemOfTheSettingsAndHangsUp) {
    test::ScratchDir dir;
    const std::string home = homeWithRecord(dir);
    setDialSettings(home);
    FakeModem modem(FakeModem::Behaviour::AnswerOk);
    ASSERT_TRUE(base::writeSetting(home, base::setting::kPortDevices[1], modem.device()));
    const auto r = runTebo(home, {"dial", "@1", "0", "--kind", "0", "--header", "--wait", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "OK\n");
    EXPECT_EQ(modem.waitFor("ATL2DT0,03-1111-2222;\r\nATH0\r\n"),
              "ATL2DT0,03-1111-2222;\r\nATH0\r\n");
}

TEST(DialCli, SilentModemAndModemGone) {
    test::ScratchDir dir;
    const std::string home = homeWithRecord(dir);
    {
        FakeModem modem(FakeModem::Behaviour::Silent);
        const auto r = runTebo(
            home, {"dial", "@1", "0", "--kind", "1", "--port", modem.device(), "--wait", "0.2"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(modem.waitFor("ATL0DT090-333-4444;\r\nATH0\r\n"),
                  "ATL0DT090-333-4444;\r\nATH0\r\n");
    }
    {
        FakeModem modem(FakeModem::Behaviour::CloseEarly);
        const auto r = runTebo(home, {"dial", "@1", "0", "--kind", "1", "--port", modem.device()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("通信ポートからのデータ読取りに失敗しました。"), std::string::npos);
        EXPECT_EQ(test::lines(r.err).size(), 1u);
    }
}

TEST(DialCli, Failures) {
    test::ScratchDir dir;
    const std::string home = homeWithRecord(dir);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"dial", "@1", "0", "--kind", "0", "--port", dir.file("ttyS9")},
         1,
         "デバイス名が無効です。"},
        {{"dial", "@1", "0", "--kind", "2", "--dry-run"}, 1, "電話番号が登録されていません。"},
        {{"dial", "@1", "0", "--kind", "5"}, 2, ""},
        {{"dial", "@1", "0"}, 2, ""},
        {{"dial", "@1", "0", "--kind", "0", "--wait", "x"}, 2, ""},
    };
    for (const Case& c : cases) {
        const auto r = runTebo(home, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
