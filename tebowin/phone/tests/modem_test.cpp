// SPDX-License-Identifier: GPL-3.0-or-later
// A dial on a real pseudo-terminal with a fake Hayes modem at its other end: the exact bytes
// written, the answers as they arrive, the hang-up; a modem that answers nothing, one that
// goes away, and ports that cannot be opened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/stat.h>

#include "fakemodem.h"
#include "phone/modem.h"
#include "testsupport/testsupport.h"

using namespace tebo;
using namespace tebo::phone;
using test::FakeModem;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "phone_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() or timeoutMs.
void runUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.start(timeoutMs);
    loop.exec();
}

struct Dialled {
    DialOutcome outcome;
    std::vector<QByteArray> answers;
    int readFailures = 0;
    std::string received;
};

// Dials and, while the port is open, waits for an answer or a failure (up to waitMs).
Dialled dial(FakeModem& modem, const std::string& command, int waitMs) {
    application();
    Modem port;
    Dialled d;
    QObject::connect(&port, &Modem::answered,
                     [&](const QByteArray& line) { d.answers.push_back(line); });
    QObject::connect(&port, &Modem::readFailed, [&] { ++d.readFailures; });
    d.outcome = dialOn(port, modem.device(), command, [&] {
        runUntil([&] { return !d.answers.empty() || d.readFailures > 0; }, waitMs);
    });
    d.received = modem.waitFor(command + std::string(kHangUp), 500);
    return d;
}

}  // namespace

TEST(Modem, AnswerShownAndHungUp) {
    FakeModem modem(FakeModem::Behaviour::AnswerOk);
    const std::string command = dialCommand({1, 0, 2}, "0,", "045-987-6543");
    const Dialled d = dial(modem, command, 3000);
    ASSERT_FALSE(d.outcome.portError);
    EXPECT_EQ(d.outcome.written, static_cast<qint64>(command.size()));
    EXPECT_TRUE(d.outcome.hungUp);
    EXPECT_EQ(d.received, "ATL2DT0,045-987-6543;\r\nATH0\r\n");
    ASSERT_EQ(d.answers.size(), 1u);
    EXPECT_EQ(d.answers[0], "OK");
    EXPECT_EQ(d.readFailures, 0);
}

TEST(Modem, SilentModemStillHungUp) {
    FakeModem modem(FakeModem::Behaviour::Silent);
    const Dialled d = dial(modem, "ATDT1;\r\n", 200);
    ASSERT_FALSE(d.outcome.portError);
    EXPECT_TRUE(d.outcome.hungUp);
    EXPECT_EQ(d.received, "ATDT1;\r\nATH0\r\n");
    EXPECT_TRUE(d.answers.empty());
    EXPECT_EQ(d.readFailures, 0);
}

TEST(Modem, ModemGoneIsAReadFailureOnce) {
    FakeModem modem(FakeModem::Behaviour::CloseEarly);
    const Dialled d = dial(modem, "ATDT1;\r\n", 3000);
    ASSERT_FALSE(d.outcome.portError);
    EXPECT_EQ(d.outcome.written, 8);
    EXPECT_EQ(d.readFailures, 1);
    EXPECT_FALSE(d.outcome.hungUp);
    EXPECT_TRUE(d.answers.empty());
    EXPECT_EQ(d.received, "ATDT1;\r\n");
}

TEST(Modem, PortsThatCannotBeOpened) {
    application();
    test::ScratchDir dir;
    const std::string plain = dir.file("not-a-port");
    test::writeBytes(plain, "");
    FakeModem modem(FakeModem::Behaviour::AnswerOk);
    Modem holder;
    ASSERT_FALSE(holder.open(modem.device()));  // another program holds the port

    struct Case {
        std::string device;
        PortError error;
    };
    const Case cases[] = {
        {dir.file("ttyS9"), PortError::InvalidName},
        {plain, PortError::CannotOpen},
        {modem.device(), PortError::InUse},
    };
    for (const Case& c : cases) {
        Modem port;
        bool ran = false;
        const DialOutcome outcome = dialOn(port, c.device, "ATDT1;\r\n", [&] { ran = true; });
        ASSERT_TRUE(outcome.portError) << c.device;
        EXPECT_EQ(*outcome.portError, c.error) << c.device;
        EXPECT_FALSE(ran);
        EXPECT_EQ(outcome.written, 0);
    }
    holder.close();
    EXPECT_EQ(modem.received(), "");  // nothing was sent
}
