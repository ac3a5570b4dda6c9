// SPDX-License-Identifier: GPL-3.0-or-later
// The category and index views: the windows of the groups, commands on a group's file, the
// open-window dialog, and the end that writes the groups back.
#include <QMdiArea>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "base/commandids.h"
#include "fixture.h"
#include "frame/ui/controlbar.h"
#include "output/apps/registry.h"
#include "teboutil/ui/messages.h"
#include "views/ui/viewframe.h"

using namespace tebo;
using namespace tebo::views;
using tebo::test::record;
using tebo::views::test::ViewHome;

namespace {

// Runs the view on the home's data file; act runs inside it, and the view ends afterwards
// unless act ended it.
void runWith(ViewHome& home, Grouping grouping, std::function<void(ViewFrame*)> act,
             QWidget* owner = nullptr) {
    tebo::views::test::whenShown<ViewFrame>([act](ViewFrame* frame) {
        act(frame);
        if (!frame->isOver()) frame->runCommand(178);
    });
    int16_t page = 0, count = store::CountRecords(home.data);
    store::DataCommandContext c{home.data, page, count, owner};
    QCOMPARE(runView(home.services, grouping, c), 1);
}

QStringList titles(ViewFrame* frame) {
    QStringList out;
    for (QMdiSubWindow* w : frame->area()->subWindowList()) out << w->windowTitle();
    return out;
}

}  // namespace

class ViewFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void oneWindowPerGroupWithRecords() {
        ViewHome home;
        for (const char* n : {"c", "a", "b"}) home.add(record().name(n).mark('A'));
        ui::RecordingMessages messages;
        QWidget owner;
        owner.show();
        runWith(
            home, Grouping::Category,
            [&](ViewFrame* frame) {
                QVERIFY(!owner.isVisible());
                QCOMPARE(titles(frame), QStringList{QString::fromUtf8("Ａ (3件)")});
                QCOMPARE(frame->windowTitle(),
                         QString::fromUtf8("TEBO/Win - 分類表示: test (全3件)"));
                QVERIFY(frame->closedGroups().empty());
                // Another program cannot write the data file while the view has it.
                const auto add = tebo::test::runTebo(home.dir.path(), {"add", home.data, "名前=x"});
                QCOMPARE(add.exitCode, 1);
                QVERIFY(QString::fromStdString(add.err).contains(
                    QString::fromUtf8("ほかのプログラム")));
                frame->runCommand(207);
                QCOMPARE(messages.shown.back().text,
                         QString::fromUtf8("開けるウィンドウはありません。"));
                tebo::views::test::saveShot(frame, "categoryview");
            },
            &owner);
        QVERIFY(owner.isVisible() && owner.isEnabled());
    }

    void aRegisteredApplicationStartsOnTheGroupWindowsWorkFile() {
        ViewHome home;
        for (const char* n : {"c", "a"}) home.add(record().name(n).mark('B'));
        const std::string out = home.dir.file("args");
        apps::Registration r;
        QVERIFY(r.setText(apps::field::kPath, tebo::test::buildProgram("apps_probe")));
        QVERIFY(r.setText(apps::field::kName, "probe"));
        QVERIFY(r.setText(apps::field::kParameters, out));
        QVERIFY(r.setText(apps::field::kFlags, "0001100000000000"));
        r.setFlag(apps::field::kInMenu, 1);
        QVERIFY(apps::appendRegistration(apps::registryPath(home.dir.path()), r));
        ui::RecordingMessages messages;
        runWith(home, Grouping::Category, [&](ViewFrame* frame) {
            frame->runCommand(cmd::FirstExtensionApp);
            QTRY_VERIFY(tebo::test::exists(out));
            const auto args = tebo::test::lines(tebo::test::readBytes(out));
            QCOMPARE(args.size(), 2u);
            QVERIFY(args[0].rfind("$DFNAME=", 0) == 0);
            QVERIFY(args[0] != "$DFNAME=" + home.data);  // the group's work file
            QCOMPARE(args[1], std::string("$DPGNOW=0"));
        });
    }

    void editedRecordStaysInItsWindowUntilTheEnd() {
        ViewHome home;
        home.add(record().name("wada").reading("ﾜﾀﾞ"));
        home.add(record().name("aoki").reading("ｱｵｷ"));
        home.add(record().name("ito").reading("ｲﾄｳ"));
        // An edit as the entry form makes it, on whatever file and page it is given.
        home.handler.setFeature(cmd::Edit, [](store::DataCommandContext& c) {
            store::Record r;
            if (!store::ReadRecord(c.path, c.page, r)) return 0;
            r.setText(store::field::kReading, sjis::lit("ｶﾄｳ"));
            return store::WriteRecord(c.path, c.page, r) ? 1 : 0;
        });
        runWith(home, Grouping::Kana, [&](ViewFrame* frame) {
            GroupWindow* a = frame->groupWindow(0);
            QVERIFY(a);
            a->runCommand(cmd::Edit);  // aoki, now a reading of the か row
            QCOMPARE(a->windowTitle(), QString::fromUtf8("あ (2件)"));
            QCOMPARE(a->card()->shown().recordShown, true);
            QVERIFY(!frame->groupWindow(1));
            QCOMPARE(home.names(), (std::vector<std::string>{"wada", "aoki", "ito"}));
        });
        // Back in the data file, sorted by reading.
        QCOMPARE(home.names(), (std::vector<std::string>{"ito", "aoki", "wada"}));
    }

    void closedWindowReopensOnItsPage() {
        ViewHome home;
        for (int i = 0; i < 4; ++i) home.add(record().name("b" + std::to_string(i)).mark('B'));
        home.add(record().name("other").mark('x'));
        runWith(home, Grouping::Category, [&](ViewFrame* frame) {
            GroupWindow* b = frame->groupWindow(1);
            QVERIFY(b);
            b->runCommand(cmd::NextPage);
            b->runCommand(cmd::NextPage);
            b->close();
            QTRY_VERIFY(!frame->groupWindow(1));
            QCOMPARE(frame->openWindows(), 1);
            QCOMPARE(frame->closedGroups(), std::vector<int>{1});
            frame->openGroups({1});
            QTRY_COMPARE(QString::fromStdString(frame->groupWindow(1)->card()->shown().page),
                         QString("Page:3/4"));
        });
        QCOMPARE(home.names().size(), 5u);
    }

    void emptyDataFile() {
        ViewHome home;
        runWith(home, Grouping::Kana, [&](ViewFrame* frame) {
            QVERIFY(frame->area()->subWindowList().isEmpty());
            QCOMPARE(frame->controlBar()->pageText(), QString("No Window"));
            QCOMPARE(frame->controlBar()->message(),
                     QString::fromUtf8("全てのウィンドウが閉じられました。"));
        });
        QCOMPARE(tebo::test::fileSize(home.data), 0);
    }

    void staleGroupFilesAreReportedAndLeftOut() {
        ViewHome home;
        home.add(record().name("kept").mark('A'));
        // A group file of a view whose process is gone, holding a record of its own.
        const pid_t dead = fork();
        if (dead == 0) _exit(0);
        waitpid(dead, nullptr, 0);
        const std::string stale =
            home.dir.file(".TEBO@S00.WRK.work-" + std::to_string(dead) + "-0");
        tebo::test::writeBytes(stale, tebo::test::readBytes(home.data));
        ui::RecordingMessages messages;
        runWith(home, Grouping::Category,
                [&](ViewFrame* frame) { QCOMPARE(frame->files().total(), 1); });
        QVERIFY(!tebo::test::exists(stale));
        QVERIFY(messages.shown.at(0).text.contains(QString::fromUtf8("1個残っていました")));
        QCOMPARE(home.names(), std::vector<std::string>{"kept"});
    }

    void failedWriteBackOffersToStay() {
        ViewHome home;
        home.add(record().name("one").mark('A'));
        const std::string before = tebo::test::readBytes(home.data);
        ui::RecordingMessages messages;
        messages.answers = {ui::kYes, ui::kNo};
        runWith(home, Grouping::Category, [&](ViewFrame* frame) {
            tebo::test::FailCalls full(faults::Op::Write, "TEBO01.DAT");
            frame->runCommand(178);
            QVERIFY(!frame->isOver());  // "はい": the view goes on
            QVERIFY(frame->groupWindow(0));
            frame->runCommand(178);
            QVERIFY(frame->isOver());  // "いいえ": the changes are given up
        });
        QCOMPARE(messages.shown.size(), 2u);
        QVERIFY(messages.shown[0].text.contains(QString::fromUtf8("戻せませんでした")));
        QCOMPARE(tebo::test::readBytes(home.data), before);
    }
};

QTEST_MAIN(ViewFrameTest)
#include "viewframe_qtest.moc"
