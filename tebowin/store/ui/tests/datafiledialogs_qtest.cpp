// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file dialogs driven headless: the list rows and the list dialog's buttons, changing
// an entry (the current one keeps path and password, a long path is refused), passwords,
// unregistering, the order and the choice of a data file.
#include <QCheckBox>
#include <QLabel>

#include "dialogfixture.h"
#include "store/ui/datafiledialogs.h"
#include "store/ui/storecommands.h"
#include "teboutil/controls/choosers.h"
#include "teboutil/ui/messages.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::store;
using tebo::sjis::lit;
using tebo::test::Home;
using tebo::test::whenShown;
using tebo::ui::RecordingMessages;

class DataFileDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void listRowsAndButtons() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲", "乙"});
        home.registerFile(2, {}, true, "abcd");
        home.registerFile(3, {});
        tebo::test::writeBytes(home.data(1), std::string(2 * kRecordSize, 'x'));
        QVERIFY(std::remove(home.data(3).c_str()) == 0);
        DataFileListDialog d(nullptr, home.path(), 0);
        QListWidget* list = d.list();
        QCOMPARE(list->count(), 20);
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(list->item(0)->text().startsWith("★ファイル1" + QString(31, ' ') + "    2件 "));
        QVERIFY(list->item(1)->text().endsWith(" 保護"));
        QCOMPARE(list->item(2)->text(), "  ファイル3" + QString(31, ' ') + " (不明)");
        QCOMPARE(list->item(3)->text(), "  ※未登録" + QString(32, ' '));
        {
            // A file that is there but cannot be read is not listed with 0 records.
            tebo::test::FailCalls refused(tebo::faults::Op::Open, "TEBO01.DAT", EACCES);
            DataFileListDialog unreadable(nullptr, home.path(), 0);
            QCOMPARE(unreadable.list()->item(0)->text(),
                     "★ファイル1" + QString(31, ' ') + " (読めません)");
        }

        struct Case {
            int row;
            bool switchOn, unregisterOn;
        };
        // The current file disables only "削除(&D)..."; "切替え(&C)" keeps what it had.
        for (const Case& c : {Case{1, true, true}, Case{3, false, false}, Case{0, false, false},
                              Case{2, true, true}, Case{0, true, false}}) {
            list->setCurrentRow(c.row);
            QCOMPARE(d.switchButton()->isEnabled(), c.switchOn);
            QCOMPARE(d.unregisterButton()->isEnabled(), c.unregisterOn);
            QVERIFY(d.changeButton()->isEnabled());
        }
    }

    void switchingAsksForThePassword() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲"});
        home.registerFile(2, {"乙"}, true, "abcd");
        CurrentDataFile current;
        current.page = 1;
        RecordingMessages messages;
        whenShown("DLG_DFLMGR", [](QDialog* d) {
            d->findChild<QListWidget*>("101")->setCurrentRow(1);
            tebo::test::typePassword("abcd");
            tebo::test::buttonOf(d, 1457)->click();
        });
        QVERIFY(switchDataFileCommand(nullptr, home.path(), current));
        QCOMPARE(current.number, 1);
        QCOMPARE(current.page, 0);
        QCOMPARE(current.path, home.data(2));
        QCOMPARE(current.count, 1);
        QVERIFY(messages.shown.empty());
    }

    void closingTheListRefreshesOnlyAfterAChange() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲", "乙", "丙"});
        CurrentDataFile current;
        current.path = home.data(1);
        current.page = 2;
        whenShown("DLG_DFLMGR", [](QDialog* d) { tebo::test::buttonOf(d, 2)->click(); });
        QVERIFY(!switchDataFileCommand(nullptr, home.path(), current));
        QCOMPARE(current.page, 2);

        // A new comment of the current data file is what the title shows.
        whenShown("DLG_DFLMGR", [](QDialog* d) {
            whenShown("DLG_DFUPD", [](QDialog* u) {
                u->findChild<QLineEdit*>("1004")->setText("自宅");
                tebo::test::buttonOf(u, 1)->click();
            });
            tebo::test::buttonOf(d, 1458)->click();
            tebo::test::buttonOf(d, 2)->click();
        });
        QVERIFY(switchDataFileCommand(nullptr, home.path(), current));
        QCOMPARE(current.number, 0);
        QCOMPARE(current.page, 0);
        QCOMPARE(current.comment, lit("自宅"));
        QCOMPARE(current.count, 3);
    }

    void theCurrentFileKeepsPathAndPassword() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲"}, true, "abcd");
        const DataFileEntry before = home.entry(0);
        EntryChangeDialog d(nullptr, home.path(), 0, true);
        QVERIFY(!d.pathEdit()->isEnabled());
        QVERIFY(!d.browseButton()->isEnabled());
        QVERIFY(!d.protectBox()->isEnabled());
        QVERIFY(!d.passwordEdit()->isEnabled());
        QVERIFY(d.protectBox()->isChecked());
        QVERIFY(d.passwordLabel()->toolTip().contains("暗号化されず"));
        d.commentEdit()->setText("新しいコメント");
        d.pathEdit()->setText("/elsewhere/X.DAT");
        d.protectBox()->setChecked(false);
        d.passwordEdit()->setText("zz");
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const DataFileEntry after = home.entry(0);
        QCOMPARE(after.comment(), lit("新しいコメント"));
        QCOMPARE(after.storedPath(), before.storedPath());
        QCOMPARE(after.password(), before.password());
        QCOMPARE(after.state(), kListProtected);
    }

    // A comment that was not edited keeps its bytes: ED 40 and 87 90 have other codes for
    // the same characters (FA 5C, 81 E0) that converting the text back would give.
    void anUneditedCommentKeepsItsBytes() {
        Home home;
        home.prepare();
        const std::string comment = "\xED\x40\x87\x90 home";
        std::string list = tebo::test::readBytes(dataFileListPath(home.path()));
        list.replace(1, kListCommentWidth, std::string(kListCommentWidth, '\0'));
        list.replace(1, comment.size(), comment);
        tebo::test::writeBytes(dataFileListPath(home.path()), list);
        EntryChangeDialog d(nullptr, home.path(), 0, true);
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(home.entry(0).comment(), comment);
        // An edited comment is converted as typed.
        EntryChangeDialog e(nullptr, home.path(), 0, true);
        e.commentEdit()->setText(e.commentEdit()->text() + "!");
        e.okButton()->click();
        QCOMPARE(home.entry(0).comment(), std::string("\xFA\x5C\x81\xE0 home!"));
    }

    void theCurrentFileOfANewHomeCanBeRegistered() {
        // Data file 1 is current from the first start on, though its entry is unregistered.
        Home home;
        home.prepare();
        const DataFileEntry before = home.entry(0);
        EntryChangeDialog d(nullptr, home.path(), 0, true);
        QCOMPARE(d.pathEdit()->text(), QString("TEBO01.DAT"));
        d.commentEdit()->setText("自宅");
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const DataFileEntry after = home.entry(0);
        QCOMPARE(after.state(), kListRegistered);
        QCOMPARE(after.comment(), lit("自宅"));
        QCOMPARE(after.storedPath(), before.storedPath());
        QCOMPARE(after.password(), before.password());
    }

    void aShorterPasswordPasses() {
        // A four-byte password replaced by two: the two bytes typed pass, the old ones do not.
        Home home;
        home.prepare();
        home.registerFile(1, {});
        home.registerFile(2, {}, true, "abcd");
        EntryChangeDialog d(nullptr, home.path(), 1, false);
        QCOMPARE(d.passwordEdit()->text(), QString("abcd"));
        d.passwordEdit()->setText("xy");
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));

        RecordingMessages messages;
        tebo::test::typePassword("xy");
        QCOMPARE(CheckPassword(nullptr, home.path(), 1), 1);
        for (const char* wrong : {"abcd", "xyc", ""}) {
            tebo::test::typePassword(wrong);
            QCOMPARE(CheckPassword(nullptr, home.path(), 1), 0);
        }
        QCOMPARE(messages.shown.size(), 3u);
        QCOMPARE(messages.shown[0].text, QString("パスワードが正しくありません。"));
        QCOMPARE(messages.shown[0].caption, QString("エラー"));
        // An entry without protection asks nothing.
        QCOMPARE(CheckPassword(nullptr, home.path(), 0), 1);
        // "ｷｬﾝｾﾙ" and Esc decline without a message.
        whenShown("DLG_DFCKPW", [](QDialog* d) {
            QCOMPARE(tebo::test::buttonOf(d, 2)->text(), QString("ｷｬﾝｾﾙ"));
            tebo::test::buttonOf(d, 2)->click();
        });
        QCOMPARE(CheckPassword(nullptr, home.path(), 1), 0);
        whenShown("DLG_DFCKPW", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(CheckPassword(nullptr, home.path(), 1), 0);
        QCOMPARE(messages.shown.size(), 3u);
    }

    void aLongPathIsRegisteredAndAFileNameThatDoesNotFitIsRefused() {
        Home home;
        home.prepare();
        home.registerFile(2, {});
        tebo::test::ScratchDir elsewhere;
        const QString longPath = QString::fromStdString(elsewhere.file("LONG.DAT"));
        QVERIFY(longPath.size() > 28);
        {
            EntryChangeDialog d(nullptr, home.path(), 1, false);
            d.pathEdit()->setText(longPath);
            d.okButton()->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(home.entry(1).storedPath(), std::string_view("LONG.DAT"));
        QVERIFY(tebo::test::exists(longPath.toStdString()));
        EntryChangeDialog shown(nullptr, home.path(), 1, false);
        QCOMPARE(shown.pathEdit()->text(), longPath);

        const DataFileEntry before = home.entry(1);
        EntryChangeDialog d(nullptr, home.path(), 1, false);
        RecordingMessages messages;
        d.pathEdit()->setText("/data/a_file_name_longer_than_the_field.DAT");
        d.okButton()->click();
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(messages.shown.size(), 1u);
        QVERIFY(messages.shown[0].text.contains("28バイトまで"));
        QVERIFY(home.entry(1).raw == before.raw);
        // An empty path: "OK" is disabled.
        d.pathEdit()->clear();
        QVERIFY(!d.okButton()->isEnabled());
    }

    void theChooserFillsThePath() {
        // It starts in the directory of the path in the edit; what it chooses inside the home
        // is stored relative to it, and a file that does not exist yet is created empty.
        Home home;
        home.prepare();
        home.registerFile(2, {});
        tebo::controls::ScriptedFileDialogs files;
        const QString chosen = QString::fromStdString(home.dir.file("NEW.DAT"));
        files.answers.push_back({true, chosen, 2});
        EntryChangeDialog d(nullptr, home.path(), 1, false);
        d.browseButton()->click();
        QCOMPARE(files.asked.size(), 1u);
        const auto& request = files.asked[0].request;
        QCOMPARE(request.title, QString("データファイル名の変更"));
        QCOMPARE(request.directory, QString::fromStdString(home.path()));
        QVERIFY(request.filter.startsWith("TEBO/Win ﾃﾞｰﾀﾌｧｲﾙ|TEBO??.DAT|"));
        QCOMPARE(d.pathEdit()->text(), chosen);
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(home.entry(1).storedPath(), std::string_view("NEW.DAT"));
        QVERIFY(tebo::test::exists(home.dir.file("NEW.DAT")));
    }

    void unregisteringShowsTheEntryAndCanEmptyTheFile() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲"});
        home.registerFile(5, {"乙", "丙"});
        RecordingMessages messages;
        messages.answers = {tebo::ui::kYes};
        QString line, count;
        whenShown("DLG_DFDEL", [&](QDialog* d) {
            line = d->findChild<QLabel*>("1004")->text();
            count = d->findChild<QLabel*>("1005")->text();
            d->findChild<QCheckBox*>("1083")->setChecked(true);
            tebo::test::buttonOf(d, 1)->click();
        });
        QCOMPARE(unregisterDataFile(nullptr, home.path(), 4, false), 1);
        QCOMPARE(line, QString("№05 ファイル5"));
        QCOMPARE(count, QString("2件"));
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].text,
                 QString("登録されている全てのデータを抹消します。\n元に戻せません。"));
        QCOMPARE(messages.shown[0].caption, QString("確認"));
        QVERIFY(!home.entry(4).isRegistered());
        QCOMPARE(tebo::test::fileSize(home.data(5)), 0);

        // The current data file is refused with message 13.
        QCOMPARE(unregisterDataFile(nullptr, home.path(), 0, true), 0);
        QCOMPARE(messages.shown.back().text,
                 QString("カレントデータファイルの情報は削除できません。"));
        QVERIFY(home.entry(0).isRegistered());
    }

    void orderChangeKeepsTheCurrentFile() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲"});
        home.registerFile(2, {"乙"});
        home.registerFile(3, {"丙"});
        const DataFileList before = [&] {
            DataFileList l;
            if (!readDataFileList(home.path(), l))
                QTest::qFail("list unreadable", __FILE__, __LINE__);
            return l;
        }();
        OrderDialog d(nullptr, home.path(), 1);
        auto click = [&](int row) {
            const QRect r = d.list()->visualItemRect(d.list()->item(row));
            QTest::mouseClick(d.list()->viewport(), Qt::LeftButton, {}, r.center());
        };
        RecordingMessages messages;
        d.show();
        click(2);
        click(1);
        QVERIFY(d.list()->item(2)->text().startsWith(" 1 ファイル3"));
        QVERIFY(d.list()->item(1)->text().startsWith(" 2 ファイル2"));
        click(2);  // not the last given: only a beep
        QCOMPARE(messages.beeps.size(), 1u);
        QCOMPARE(d.positions()[2], 1);
        click(1);  // the last given: taken back
        QCOMPARE(d.positions()[1], 0);
        click(1);
        d.runButton()->click();
        QVERIFY(d.orderChanged());
        QCOMPARE(d.currentNumber(), 1);
        DataFileList after;
        QVERIFY(readDataFileList(home.path(), after));
        // The two given positions first, the other eighteen in their old order behind them.
        const int order[] = {2, 1, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        for (int k = 0; k < kListEntries; ++k) QVERIFY(after[k].raw == before[order[k]].raw);
        QVERIFY(d.list()->item(0)->text().startsWith("   ファイル3"));
        QVERIFY(d.status()->text().isEmpty());

        // Through the command, with file 1 current (now number 3): given the first position it
        // becomes number 1, and the page goes to 0.
        CurrentDataFile current;
        current.number = 2;
        current.page = 5;
        whenShown("DLG_DFLJUN", [](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>("101");
            emit list->itemClicked(list->item(2));
            tebo::test::buttonOf(dialog, 1)->click();
            tebo::test::buttonOf(dialog, 2)->click();
        });
        QVERIFY(dataFileOrderCommand(nullptr, home.path(), current));
        QCOMPARE(current.number, 0);
        QCOMPARE(current.path, home.data(1));
        QCOMPARE(current.page, 0);
    }

    void pickingADataFile() {
        Home home;
        home.prepare();
        home.registerFile(1, {"甲"});
        home.registerFile(3, {"丙"});
        PickDialog d(nullptr, home.path(), 2, "複写先の", 0);
        QCOMPARE(d.prompt()->text(), QString("複写先のデータファイルを選択して下さい。"));
        QCOMPARE(d.list()->currentRow(), 2);
        QVERIFY(d.chooseButton()->isEnabled());
        d.list()->setCurrentRow(1);
        QVERIFY(!d.chooseButton()->isEnabled());

        int number = 0;
        tebo::test::pick(2);
        QCOMPARE(PickDataFile(nullptr, home.path(), number, "保存先の", 0), 1);
        QCOMPARE(number, 2);
        whenShown("DLG_DFPICK", [](QDialog* dialog) { tebo::test::buttonOf(dialog, 2)->click(); });
        number = 0;
        QCOMPARE(PickDataFile(nullptr, home.path(), number, "保存先の", 0), 0);
        QCOMPARE(number, 0);
    }
};

TEBO_QTEST(DataFileDialogsTest)
#include "datafiledialogs_qtest.moc"
