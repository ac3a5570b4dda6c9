// SPDX-License-Identifier: GPL-3.0-or-later
// The sort dialogs driven headless: the key dialog with the default key of the settings, the
// progress box and its cancel, the failure message, and the sort command keeping the card on
// the same person.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include "store/datafile.h"
#include "store/ui/sortdialogs.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/messages.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::store;
using tebo::sjis::lit;
using tebo::test::bytesOf;
using tebo::test::readBytes;
using tebo::test::ScratchDir;
using tebo::test::writeBytes;

namespace {

Record person(const std::string& reading, const std::string& name) {
    return tebo::test::record().signature().bytes("フリガナ", reading).bytes("名前", name);
}

// Clicks the button with the number in the first visible window named dialog, once the event
// loop runs.
void clickLater(const QString& dialog, const QString& number) {
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == dialog && w->isVisible()) {
                w->findChild<QPushButton*>(number)->click();
                return;
            }
        QFAIL(qPrintable(dialog + " not shown"));
    });
}

}  // namespace

class SortDialogsTest : public QObject {
    Q_OBJECT

    std::optional<ScratchDir> m_home;
    std::string file() const { return m_home->file("TEBO01.DAT"); }
    void settings(const std::string& text) {
        writeBytes(m_home->file("TEBOWIN.INI"), lit("[TEBOWIN]\r\n" + text + "\r\n"));
    }

  private slots:
    void init() { m_home.emplace(); }

    void keyDialogStartsOnTheDefaultKey_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("selected");
        QTest::newRow("missing") << "" << 0;
        QTest::newRow("company") << "ソートキー=2" << 2;
        QTest::newRow("out of range") << "ソートキー=7" << 0;
    }
    void keyDialogStartsOnTheDefaultKey() {
        QFETCH(QString, setting);
        QFETCH(int, selected);
        settings(setting.toStdString());
        SortKeyDialog d(nullptr, m_home->path(), file());
        QCOMPARE(d.objectName(), QString("DLG_SORTER"));
        QCOMPARE(d.keys()->count(), 5);
        QCOMPARE(d.keys()->itemText(2), QString("会社名"));
        QCOMPARE(d.keys()->currentIndex(), selected);
    }

    void sortCommandKeepsTheCardOnThePerson() {
        settings("ソートキー=0");
        writeBytes(file(),
                   bytesOf({person(lit("ｳ"), "u"), person(lit("ｲ"), "i"), person(lit("ｱ"), "a")}));
        int16_t page = 0;  // "u"
        clickLater("DLG_SORTER", "1");
        QCOMPARE(runSortCommand(nullptr, m_home->path(), file(), page), 1);
        QCOMPARE(page, int16_t{2});
        Record shown;
        QVERIFY(ReadRecord(file(), page, shown));
        QCOMPARE(std::string(shown.text(field::kName)), std::string("u"));
        QVERIFY(ReadRecord(file(), 0, shown));
        QCOMPARE(std::string(shown.text(field::kName)), std::string("a"));
    }

    void sortCommandCancelledChangesOnlyTheStamp() {
        const std::string original = bytesOf({person(lit("ｲ"), "i"), person(lit("ｱ"), "a")});
        writeBytes(file(), original);
        int16_t page = 1;
        clickLater("DLG_SORTER", "2");
        QCOMPARE(runSortCommand(nullptr, m_home->path(), file(), page), 0);
        QCOMPARE(page, int16_t{1});
        const std::string now = readBytes(file());
        QCOMPARE(now.substr(0, 1024), original.substr(0, 1024));
        QCOMPARE(now.substr(1024, 8), std::string("TDAT03@W"));  // the current record, stamped
    }

    void cancelWhileReadingLeavesTheFileUnchanged() {
        std::vector<Record> records;
        for (int i = 0; i < 300; ++i) records.push_back(person(std::to_string(300 - i), "x"));
        const std::string original = bytesOf(records);
        writeBytes(file(), original);
        QString textAfterCancel;
        bool buttonAfterCancel = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<SortProgressDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->objectName(), QString("DLG_SORTIN"));
            QCOMPARE(box->text(), QString("ソート中...\nしばらく、お待ち下さい。"));
            box->cancelButton()->click();
            textAfterCancel = box->text();
            buttonAfterCancel = box->cancelButton()->isEnabled();
        });
        QCOMPARE(SortDataFile(nullptr, m_home->path(), file(), 0), SortOutcome::Cancelled);
        QCOMPARE(textAfterCancel, QString("キャンセルを受け付けました。"));
        QVERIFY(!buttonAfterCancel);
        QVERIFY(readBytes(file()) == original);
    }

    void writingCannotBeCancelled() {
        SortProgressDialog box(nullptr, m_home->file("TEBOWIN.INI"));
        box.setWriting();
        QCOMPARE(box.text(), QString("ソート結果を保存しています..."));
        QVERIFY(!box.cancelButton()->isEnabled());
        box.reject();  // Escape
        QVERIFY(!box.cancelled());
    }

    void negativeKeyTakesTheDefault() {
        settings("ソートキー=4");
        Record b = person("", "b"), a = person("", "a");
        b.setByte(field::kCategory.offset, 'B');
        a.setByte(field::kCategory.offset, 'A');
        writeBytes(file(), bytesOf({b, a}));
        QCOMPARE(SortDataFile(nullptr, m_home->path(), file(), -1), SortOutcome::Sorted);
        QCOMPARE(readBytes(file()), bytesOf({a, b}));
    }

    void failureIsShown() {
        tebo::ui::RecordingMessages messages;
        const std::string directory = m_home->file("FOLDER.DAT");
        QVERIFY(QDir().mkdir(QString::fromStdString(directory)));
        QCOMPARE(SortDataFile(nullptr, m_home->path(), directory, 0), SortOutcome::Failed);
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].caption, QString("ソート"));
        QVERIFY(messages.shown[0].text.contains("FOLDER.DAT"));
    }
};

TEBO_QTEST(SortDialogsTest)
#include "sortdialogs_qtest.moc"
