// SPDX-License-Identifier: GPL-3.0-or-later
// Dialling from the command line: the dial command of a record's number, sent to the modem,
// the modem's answers, the hang-up.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settingsrecord.h"
#include "cli.h"
#include "phone/dial.h"
#include "phone/modem.h"
#include "store/datafile.h"

namespace tebo::cli {
namespace {

using namespace tebo::phone;

// The command with C escapes for what is not printable ASCII, so it shows on one line.
std::string escaped(const std::string& command) {
    std::string text;
    for (unsigned char c : command) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else
            text += static_cast<char>(c);
    }
    return out(text);
}

int dialCommandLine(Context& c) {
    std::vector<std::string> plain;
    int kind = -1;
    bool header = false, dryRun = false;
    std::string port;
    double wait = 3;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& arg = c.args[i];
        const bool valued = arg == "--kind" || arg == "--port" || arg == "--wait";
        if (valued && i + 1 == c.args.size()) usage(arg + " のあとに値が要ります");
        if (arg == "--kind") {
            const std::string& k = c.args[++i];
            if (k.size() != 1 || k[0] < '0' || k[0] > '4') usage("--kind は 0 から 4 です: " + k);
            kind = k[0] - '0';
        } else if (arg == "--port") {
            port = c.args[++i];
        } else if (arg == "--wait") {
            const std::string& w = c.args[++i];
            char* end = nullptr;
            wait = std::strtod(w.c_str(), &end);
            if (w.empty() || *end || !std::isfinite(wait) || wait < 0 || wait > 3600)
                usage("--wait は 0 から 3600 の秒数です: " + w);
        } else if (arg == "--header") {
            header = true;
        } else if (arg == "--dry-run") {
            dryRun = true;
        } else if (arg.rfind("--", 0) == 0) {
            usage("知らないオプションです: " + arg);
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 2) usage("FILE と INDEX が要ります");
    if (kind < 0) usage("--kind K が要ります");
    const std::string path = c.existingDataFile(plain[0]);
    const int index = Context::index(plain[1]);
    store::Record record;
    if (index >= recordsIn(path) || !store::ReadRecord(path, index, record))
        fail("レコード " + std::to_string(index) + " はありません (登録数 " +
             std::to_string(recordsIn(path)) + " 件)");
    if (numberOf(record, kind).empty()) fail(noNumberText());

    // A settings record that cannot be read gives the program's start values too: COM1,
    // push-button dialling, speaker L0.
    base::SettingsRecord settingsRecord;
    (void)base::readSettingsRecord(base::settingsRecordPath(c.home), settingsRecord);
    const DialSettings settings = DialSettings::of(settingsRecord);
    const std::string command =
        dialCommand(settings, header ? dialHeaderOf(record) : "", numberOf(record, kind));
    if (dryRun) {
        std::printf("%s\n", escaped(command).c_str());
        return kOk;
    }
    if (port.empty()) port = portDevice(c.home, settings.port);

    int argc = 1;
    char name[] = "tebo";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Modem modem;
    bool readFailed = false;
    QEventLoop loop;
    QObject::connect(&modem, &Modem::answered, [](const QByteArray& line) {
        std::printf("%s\n", out(line.toStdString()).c_str());
        std::fflush(stdout);
    });
    QObject::connect(&modem, &Modem::readFailed, [&] {
        readFailed = true;
        loop.quit();
    });
    const DialOutcome outcome = dialOn(modem, port, command, [&] {
        QTimer::singleShot(static_cast<int>(std::lround(wait * 1000)), &loop, &QEventLoop::quit);
        loop.exec();
    });
    if (outcome.portError) fail(portErrorText(*outcome.portError));
    if (outcome.written == 0) fail("ダイヤルコマンドを送信できませんでした。");
    if (readFailed) fail(readErrorText());
    if (!outcome.hungUp) fail("切断のコマンドを送信できませんでした。");
    return kOk;
}

const Registrar registrar{
    {"dial", "dial FILE INDEX --kind K [--header] [--port PATH] [--wait SECONDS] [--dry-run]",
     "sends the dial command of the record's number of kind K (0 to 4) to the modem, prints "
     "what it answers within the wait (3 seconds unless given) and hangs up; --dry-run prints "
     "the command instead",
     dialCommandLine},
};

}  // namespace
}  // namespace tebo::cli
