// SPDX-License-Identifier: GPL-3.0-or-later
// The mail-document dialogs driven headless: the pattern box of a fresh file, the pattern
// editor's proposals, the document and the programs after it, the code picker.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/commandids.h"
#include "base/settings.h"
#include "exchange/ui/maildialogs.h"
#include "exchange/ui/outputcommands.h"
#include "teboutil/controls/choosers.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/messages.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/pictures.h"
#include "testsupport/ui/qtest.h"

using namespace tebo;
using namespace tebo::output;
using tebo::sjis::lit;
using tebo::test::ScratchDir;

namespace {

// Records what would be started; the editor may change the document.
struct FakePrograms : MailPrograms {
    std::vector<std::string> calls;
    bool touch = false;
    bool editDocument(QWidget*, const std::string& path, bool wait) override {
        calls.push_back(std::string(wait ? "edit-wait " : "edit ") + path);
        if (touch) {
            // Written by the user a few seconds later.
            test::writeBytes(path, test::readBytes(path) + "body");
            const timespec later[2] = {{::time(nullptr) + 5, 0}, {::time(nullptr) + 5, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), later, 0);
        }
        return true;
    }
    bool startMailProgram(QWidget*, const std::string& address) override {
        calls.push_back("mail " + address);
        return true;
    }
    bool startCommunicationProgram(QWidget*) override {
        calls.push_back("communication");
        return true;
    }
};

store::Record person() {
    return test::record().name("山田").text("ＩＤ２", "YAMA").text("インターネット", "y@a.jp");
}

}  // namespace

class MailDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void freshPatternsAndTheEditor() {
        ScratchDir home;
        int current = 2;
        FakePrograms programs;
        MailDialog dialog(nullptr, home.path(), person(), *loadPatterns(home.path()), current,
                          programs);
        QCOMPARE(dialog.windowTitle(), QString("メール文書の編集(相手: 山田)"));
        QCOMPARE(dialog.patternBox()->count(), kPatterns);
        QCOMPARE(dialog.patternBox()->itemText(0).trimmed(), QString("1."));
        QCOMPARE(dialog.patternBox()->currentIndex(), 2);
        QCOMPARE(dialog.documentName()->text(), QString::fromStdString(home.file("YAMA.TXT")));
        // The editor proposes a name and the extension, and saving stores them.
        PatternDialog editor(&dialog, home.path(), 2, MailPattern{});
        QCOMPARE(editor.windowTitle(), QString("パターン編集 (No.3)"));
        QCOMPARE(editor.edit(1401)->text(), QString("パターン(3)"));
        QCOMPARE(editor.edit(1406)->text(), QString("TXT"));
        editor.edit(1399)->setText("?N様");
        editor.startProgram()->setChecked(true);
        editor.save();
        const MailPattern saved = (*loadPatterns(home.path()))[2];
        QCOMPARE(saved.name(), std::string_view(lit("パターン(3)")));
        QCOMPARE(saved.extension(), std::string_view("TXT"));
        QCOMPARE(saved.header(), std::string_view(lit("?N様")));
        QVERIFY(saved.startProgram());
        // Choosing another pattern makes it the current one.
        dialog.patternBox()->setCurrentIndex(4);
        emit dialog.patternBox()->activated(4);
        QCOMPARE(current, 4);
    }

    void documentAndTheProgramsAfterIt() {
        ScratchDir home;
        MailPatterns patterns = *loadPatterns(home.path());
        patterns[0].setHeader(lit("?N様\\n"));
        patterns[0].setFooter(lit("以上"));
        int current = 0;
        FakePrograms programs;
        ui::RecordingMessages messages;
        const std::string doc = home.file("YAMA.TXT");
        {
            MailDialog dialog(nullptr, home.path(), person(), patterns, current, programs);
            dialog.run();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(test::readBytes(doc), lit("山田様\n以上"));
        QCOMPARE(programs.calls, std::vector<std::string>{"edit " + doc});

        // Waiting for the editor: an unchanged document asks first; No stops there.
        patterns[0].setStartProgram(true);
        patterns[0].setInternetMail(true);
        for (int answer : {ui::kNo, ui::kYes}) {
            programs.calls.clear();
            messages.shown.clear();
            messages.answers = {answer};
            MailDialog dialog(nullptr, home.path(), person(), patterns, current, programs);
            dialog.run();
            QCOMPARE(messages.shown.size(), size_t{1});
            QVERIFY(messages.shown[0].text.endsWith("変更したことにして処理を続けますか？"));
            std::vector<std::string> expected{"edit-wait " + doc};
            if (answer == ui::kYes) expected.push_back("mail y@a.jp");
            QCOMPARE(programs.calls, expected);
        }
        // A changed document goes on without asking; without the mail flag to the
        // communication program.
        patterns[0].setInternetMail(false);
        programs.calls.clear();
        messages.shown.clear();
        programs.touch = true;
        MailDialog dialog(nullptr, home.path(), person(), patterns, current, programs);
        dialog.run();
        QVERIFY(messages.shown.empty());
        QCOMPARE(programs.calls.back(), std::string("communication"));

        // A document that cannot be written: the message, and nothing started.
        programs.calls.clear();
        MailDialog failing(nullptr, home.path(), person(), patterns, current, programs);
        failing.documentName()->setText(QString::fromStdString(home.file("no/such/dir/x.txt")));
        failing.run();
        QVERIFY(messages.shown.back().text.startsWith("メール文書ファイル '"));
        QVERIFY(programs.calls.empty());
    }

    // A record without an ID and a pattern without a base name give no name: the user is asked
    // for one, and a cancelled chooser writes nothing and leaves the dialog open.
    void aDocumentWithoutANameAsksForOne() {
        ScratchDir home;
        MailPatterns patterns = *loadPatterns(home.path());
        patterns[0].setBaseName("");
        patterns[0].setHeader(lit("?N様"));
        int current = 0;
        FakePrograms programs;
        ui::RecordingMessages messages;
        controls::ScriptedFileDialogs files;
        const store::Record noId = test::record().name("山田");
        MailDialog dialog(nullptr, home.path(), noId, patterns, current, programs);
        QCOMPARE(dialog.documentName()->text(), QString());
        QVERIFY(dialog.runButton()->isEnabled());
        dialog.run();
        QCOMPARE(files.asked.size(), size_t(1));
        QVERIFY(files.asked[0].request.saving);
        QCOMPARE(files.asked[0].request.directory.toStdString(),
                 base::directorySetting(home.path(), base::setting::kMailDocumentDirectory));
        QVERIFY(programs.calls.empty());
        QCOMPARE(dialog.result(), 0);
        QVERIFY(!test::exists(home.file(".TXT")));

        const std::string chosen = home.file("yamada.txt");
        files.answers.push_back({true, QString::fromStdString(chosen)});
        dialog.run();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(test::readBytes(chosen), lit("山田様"));
        QCOMPARE(programs.calls, std::vector<std::string>{"edit " + chosen});
    }

    void codePickerInsertsAtThePoint() {
        ScratchDir home;
        QLineEdit target("ab");
        CodePicker picker(nullptr, base::settingsFile(home.path()), &target);
        QCOMPARE(picker.windowTitle(), QString("マクロの選択"));
        picker.codeButton("$Y1")->click();  // at the start
        QCOMPARE(picker.text()->text(), QString("$Y1ab"));
        picker.codeButton("?N")->click();  // after all the text, now selected
        QCOMPARE(picker.text()->text(), QString("$Y1ab?N"));
        // Nothing is inserted once the text would pass 253 bytes.
        picker.text()->setText(QString(251, 'x'));
        picker.codeButton("?B2")->click();
        QCOMPARE(picker.text()->text().size(), 251);
        picker.text()->setText("x?T4");
        picker.accept();
        QCOMPARE(target.text(), QString("x?T4"));
        QVERIFY(target.isModified());
    }

    void commandOnTheContext() {
        ScratchDir home;
        store::DataCommandHandler handler;
        auto programs = std::make_shared<FakePrograms>();
        int16_t pattern = 1;
        OutputFeatures features;
        features.home = home.path();
        features.mailPattern = &pattern;
        features.mailPrograms = programs;
        setOutputFeatures(handler, features);
        const std::string data = home.file("TEBO01.DAT");
        store::Record r = person();
        test::writeBytes(data, std::string(r.data(), store::kRecordSize));
        int16_t page = 0, count = 1;
        store::DataCommandContext c{data, page, count, nullptr};
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<MailDialog*>(w); d && d->isVisible()) {
                    d->patternBox()->setCurrentIndex(3);
                    emit d->patternBox()->activated(3);
                    d->run();
                }
        });
        const store::DataCommandResult result = handler.dispatch(cmd::MailDocument, c);
        QVERIFY(result.handled);
        QCOMPARE(pattern, int16_t{3});
        QCOMPARE(programs->calls, std::vector<std::string>{"edit " + home.file("YAMA.TXT")});
    }

    // Saves pictures of the mail dialogs in the pictures folder.
    void screenshots() {
        TEBO_PICTURES_ONLY();
        ScratchDir home;
        int current = 0;
        FakePrograms programs;
        MailPatterns patterns = *loadPatterns(home.path());
        patterns[0].setName(lit("お知らせ"));
        patterns[0].setHeader(lit("?N様\\n$Y1年$M2月$D2日"));
        MailDialog dialog(nullptr, home.path(), person(), patterns, current, programs);
        dialog.show();
        PatternDialog editor(nullptr, home.path(), 0, patterns[0]);
        editor.show();
        QLineEdit target;
        CodePicker picker(nullptr, base::settingsFile(home.path()), &target);
        picker.show();
        QTest::qWait(50);
        QVERIFY(test::keepPicture(&dialog, "vimail.png"));
        QVERIFY(test::keepPicture(&editor, "vimdef.png"));
        QVERIFY(test::keepPicture(&picker, "vimsel.png"));
    }
};

TEBO_QTEST(MailDialogsTest)
#include "maildialogs_qtest.moc"
