// SPDX-License-Identifier: GPL-3.0-or-later
// The search dialog driven headless: its enabling and default-button rules, the result rows,
// the history in the settings file, the jump; and the reading step's beep.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <optional>

#include "store/record.h"
#include "store/ui/searchdialog.h"
#include "teboutil/profile.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/messages.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::store;
using tebo::sjis::lit;
using tebo::test::ScratchDir;

namespace {

Record person(const std::string& name, char mark, const std::string& reading,
              const std::string& remark = "") {
    return tebo::test::record()
        .bytes("名前", name)
        .mark(mark)
        .bytes("フリガナ", reading)
        .bytes("備考１", remark);
}

void writeFile(const std::string& path, const std::vector<Record>& records) {
    std::string bytes;
    for (const auto& r : records) bytes.append(r.data(), kRecordSize);
    tebo::test::writeBytes(path, bytes);
}

QString q(const std::string& cp932) { return tebo::sjis::toQString(cp932); }

std::string category(char mark) {
    if (mark == 'A') return lit("A.友人      ");
    return "";
}

}  // namespace

class SearchDialogTest : public QObject {
    Q_OBJECT

    std::optional<ScratchDir> m_home;
    SearchSetup m_setup;

    std::string settings() const { return m_home->file("TEBOWIN.INI"); }

    // A dialog shown and active, so focus moves as it does for the user.
    std::unique_ptr<SearchRecordsDialog> open(int current) {
        auto d = std::make_unique<SearchRecordsDialog>(nullptr, m_setup, current);
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d.get())) qWarning("dialog not active");
        return d;
    }

  private slots:
    void init() {
        m_home.emplace();
        m_setup = SearchSetup{m_home->path(), m_home->file("TEBO01.DAT"), 4, category};
        writeFile(m_setup.path, {person(lit("山田太郎"), 'A', lit("ﾔﾏﾀﾞ"), "golf"),
                                 person(lit("佐藤花子"), 'Z', lit("ｻﾄｳ")),
                                 person(std::string(20, 'N'), 0, "", "golf and tennis"),
                                 person(lit("鈴木"), 'B', lit("ｽｽﾞｷ"))});
    }

    void startsWithEverythingButTheEditDisabled() {
        auto d = open(0);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 d->historyList(), d->takeButton(), d->allButton(), d->upButton(), d->downButton(),
                 d->resultList(), d->jumpButton()})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(d->textEdit()->hasFocus());
        QVERIFY(d->allButton()->isDefault());

        QTest::keyClicks(d->textEdit(), "go");
        QVERIFY(d->allButton()->isEnabled() && d->upButton()->isEnabled() &&
                d->downButton()->isEnabled());
        d->textEdit()->clear();
        QVERIFY(!d->allButton()->isEnabled() && !d->upButton()->isEnabled() &&
                !d->downButton()->isEnabled());
    }

    void editTakesFortyBytes() {
        auto d = open(0);
        for (int i = 0; i < 21; ++i) {  // 42 bytes typed; QTest::keyClicks takes Latin-1 only
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x3042)));
            QApplication::sendEvent(d->textEdit(), &press);
        }
        QCOMPARE(d->textEdit()->text(), QString(20, QChar(0x3042)));
    }

    void searchAllListsRowsInByteCells() {
        tebo::ui::RecordingMessages messages;
        auto d = open(0);
        QTest::keyClicks(d->textEdit(), "golf");
        QTest::keyClick(d->textEdit(), Qt::Key_Return);  // "一括(&A)" is the default button

        QCOMPARE(d->status()->text(), QString("2件"));
        QCOMPARE(d->resultList()->count(), 2);
        QCOMPARE(d->resultList()->item(0)->text(),
                 q(lit("山田太郎") + std::string(12, ' ') + " " + lit("A.友人      ")));
        QCOMPARE(d->resultList()->item(1)->text(), QString(20, 'N') + " ");
        // After the run: the edit is empty and the runs wait for a new string.
        QVERIFY(d->textEdit()->text().isEmpty());
        QVERIFY(!d->allButton()->isEnabled() && !d->downButton()->isEnabled());
        QVERIFY(d->resultList()->isEnabled() && d->jumpButton()->isEnabled());
        QVERIFY(d->jumpButton()->isDefault());
        QVERIFY(d->resultList()->hasFocus());
        QCOMPARE(d->resultList()->currentRow(), 0);
        QVERIFY(messages.beeps.empty());

        // The edit taking the focus makes "一括(&A)" the default again, the list "ｼﾞｬﾝﾌﾟ(&J)".
        d->textEdit()->setFocus();
        QVERIFY(d->allButton()->isDefault());
        d->resultList()->setFocus();
        QVERIFY(d->jumpButton()->isDefault());
    }

    void noMatchBeepsAndGoesBackToTheEdit() {
        tebo::ui::RecordingMessages messages;
        auto d = open(0);
        QTest::keyClicks(d->textEdit(), "GOLF");  // no folding of letter case
        d->allButton()->click();
        QCOMPARE(d->status()->text(), QString("0件"));
        QCOMPARE(messages.beeps.size(), size_t{1});
        QVERIFY(!d->resultList()->isEnabled() && !d->jumpButton()->isEnabled());
        QVERIFY(d->allButton()->isDefault());
        QVERIFY(d->textEdit()->hasFocus());
    }

    void theFoldingOptionIsOffUntilChecked() {
        tebo::ui::RecordingMessages messages;
        auto d = open(0);
        QCOMPARE(d->foldBox()->text(), QString("かな・カナ・半角を区別しない"));
        QVERIFY(!d->foldBox()->isChecked());
        d->foldBox()->setChecked(true);
        QTest::keyClicks(d->textEdit(), "GOLF");
        d->allButton()->click();
        QCOMPARE(d->status()->text(), QString("2件"));
        d->textEdit()->setText("やまだ");  // the reading "ﾔﾏﾀﾞ"
        d->allButton()->click();
        QCOMPARE(d->status()->text(), QString("1件"));
        QVERIFY(d->resultList()->item(0)->text().startsWith("山田太郎"));
    }

    void runsDoNothingOutsideTheirRange() {
        tebo::ui::RecordingMessages messages;
        m_setup.count = 1;
        writeFile(m_setup.path, {person("golf", 'A', "")});
        auto d = open(0);
        QTest::keyClicks(d->textEdit(), "golf");
        d->allButton()->click();   // one record: "一括(&A)" does nothing
        d->upButton()->click();    // nothing above record 0
        d->downButton()->click();  // nothing below the last record
        QCOMPARE(d->textEdit()->text(), QString("golf"));
        QVERIFY(d->status()->text().isEmpty());
        QVERIFY(d->history().empty());
        QVERIFY(messages.beeps.empty());
    }

    void upAndDownSearchFromTheCurrentRecord() {
        auto d = open(2);
        QTest::keyClicks(d->textEdit(), "golf");
        d->upButton()->click();
        QCOMPARE(d->resultList()->count(), 1);  // record 0 only; record 2 is the current one
        QTest::keyClicks(d->textEdit(), "golf");
        d->downButton()->click();
        QCOMPARE(d->status()->text(), QString("0件"));
    }

    void historyKeptOnceAndSurvivesReopening() {
        {
            auto d = open(0);
            for (const char* text : {"golf", "tennis", "golf"}) {
                QTest::keyClicks(d->textEdit(), text);
                d->allButton()->click();
            }
            QCOMPARE(d->historyList()->count(), 2);
            QCOMPARE(d->historyList()->currentRow(), 0);  // the string searched, selected
            d->reject();
        }
        const std::string section = lit("検索");
        QCOMPARE(tebo::profile::readString(settings(), section, lit("検索文字列0001"), ""),
                 std::string("golf"));
        QCOMPARE(tebo::profile::readString(settings(), section, lit("検索文字列0002"), ""),
                 std::string("tennis"));
        QVERIFY(!tebo::profile::hasKey(settings(), section, lit("検索文字列0003")));

        auto d = open(0);
        QCOMPARE(d->historyList()->count(), 2);
        QCOMPARE(d->historyList()->currentRow(), 1);  // the newest is selected
        QVERIFY(d->historyList()->isEnabled() && d->takeButton()->isEnabled());
        QVERIFY(!d->allButton()->isEnabled());
        d->takeButton()->click();
        QCOMPARE(d->textEdit()->text(), QString("tennis"));
        QVERIFY(d->allButton()->isEnabled());
    }

    void characterWithoutShiftJisFormIsNamed() {
        tebo::ui::RecordingMessages messages;
        auto d = open(0);
        d->textEdit()->setText(QString::fromUtf8("golf\xF0\x9F\x98\x80"));
        d->allButton()->click();
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].caption, QString("検索"));
        QVERIFY(d->status()->text().isEmpty());
    }

    void jumpMovesTheCurrentRecord() {
        int16_t current = 0;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<SearchRecordsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->objectName(), QString("DLG_SEARCH"));
            d->textEdit()->setText("golf");
            d->allButton()->click();
            d->resultList()->setCurrentRow(1);
            d->jumpButton()->click();
        });
        QCOMPARE(SearchDialog(nullptr, m_setup, current), 1);
        QCOMPARE(current, int16_t{2});

        // Closing with "終了(&Q)" keeps the index.
        QTimer::singleShot(
            0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("2")->click(); });
        QCOMPARE(SearchDialog(nullptr, m_setup, current), 0);
        QCOMPARE(current, int16_t{2});
    }

    void readingStepBeepsAtTheEnds() {
        tebo::ui::RecordingMessages messages;
        int16_t current = 0;
        QCOMPARE(ReadingStep(nullptr, m_setup.path, current, 1), 1);
        QCOMPARE(current, int16_t{1});
        QVERIFY(messages.beeps.empty());
        current = 3;
        QCOMPARE(ReadingStep(nullptr, m_setup.path, current, 1), 0);
        QCOMPARE(current, int16_t{3});
        QCOMPARE(messages.beeps, std::vector<tebo::ui::Icon>{tebo::ui::Icon::Warning});
        // A file that cannot be opened: nothing, not even a beep.
        QCOMPARE(ReadingStep(nullptr, m_home->file("NONE.DAT"), current, -1), 0);
        QCOMPARE(messages.beeps.size(), size_t{1});
    }

    void dataCommandsReachTheStepAndTheSearch() {
        tebo::ui::RecordingMessages messages;
        DataCommandHandler handler;
        setSearchFeatures(handler, m_home->path(), category);
        int16_t page = 1, count = 4;
        DataCommandContext context{m_setup.path, page, count};
        DataCommandResult f = handler.dispatch(171, context);
        QVERIFY(f.handled && f.followUp.redraw && f.pageChanged);
        QCOMPARE(page, int16_t{0});
        f = handler.dispatch(171, context);
        QVERIFY(f.handled && !f.pageChanged);
        QCOMPARE(messages.beeps.size(), size_t{1});

        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<SearchRecordsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->textEdit()->setText(QString::fromUtf8("鈴木"));
            d->allButton()->click();
            d->jumpButton()->click();
        });
        f = handler.dispatch(108, context);
        QVERIFY(f.handled && f.followUp.redraw && f.pageChanged);
        QCOMPARE(page, int16_t{3});
    }
};

TEBO_QTEST(SearchDialogTest)
#include "searchdialog_qtest.moc"
