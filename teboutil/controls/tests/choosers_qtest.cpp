// SPDX-License-Identifier: GPL-3.0-or-later
// The choosers: filter lists, what each chooser asks the dialog, the filter remembered for the
// run, the directory result, the information line and the real dialog's set-up.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QtTest>

#include "teboutil/controls/choosers.h"
#include "teboutil/controls/filefilter.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/fileio.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::controls;
using Answer = ScriptedFileDialogs::Answer;

Q_DECLARE_METATYPE(std::vector<FileFilter>)

class ChoosersTest : public QObject {
    Q_OBJECT

  private slots:
    void filterLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<std::vector<FileFilter>>("filters");
        QTest::newRow("images")
            << QStringLiteral("ビットマップ(*.BMP)|*.BMP|ＪＰＥＧ(*.JPG)|*.JPG|全てのファイル|*.*|")
            << std::vector<FileFilter>{{QStringLiteral("ビットマップ(*.BMP)"), {"*.BMP"}},
                                       {QStringLiteral("ＪＰＥＧ(*.JPG)"), {"*.JPG"}},
                                       {QStringLiteral("全てのファイル"), {"*"}}};
        QTest::newRow("several patterns")
            << QStringLiteral("プログラム|*.EXE;*.PIF;*.COM;*.BAT|TEBO/Win 拡張アプリ|*.TBX|")
            << std::vector<FileFilter>{
                   {QStringLiteral("プログラム"), {"*.EXE", "*.PIF", "*.COM", "*.BAT"}},
                   {QStringLiteral("TEBO/Win 拡張アプリ"), {"*.TBX"}}};
        QTest::newRow("question marks")
            << QStringLiteral("TEBO/Win ﾃﾞｰﾀﾌｧｲﾙ|TEBO??.DAT|")
            << std::vector<FileFilter>{{QStringLiteral("TEBO/Win ﾃﾞｰﾀﾌｧｲﾙ"), {"TEBO??.DAT"}}};
        QTest::newRow("no final bar") << QStringLiteral("A|*.a|B|*.b")
                                      << std::vector<FileFilter>{{"A", {"*.a"}}, {"B", {"*.b"}}};
        QTest::newRow("text without pattern")
            << QStringLiteral("A|*.a|B") << std::vector<FileFilter>{{"A", {"*.a"}}};
        QTest::newRow("empty pattern ends the list")
            << QStringLiteral("A|*.a|B||C|*.c|") << std::vector<FileFilter>{{"A", {"*.a"}}};
        QTest::newRow("empty") << QString() << std::vector<FileFilter>{};
    }

    void filterLists() {
        QFETCH(QString, list);
        QFETCH(std::vector<FileFilter>, filters);
        QCOMPARE(parseFilterList(list), filters);
    }

    void dialogForm() {
        QCOMPARE(dialogNameFilters(parseFilterList(
                     QStringLiteral("プログラム|*.EXE;*.PIF|全てのファイル(*.*)|*.*|"))),
                 (QStringList{QStringLiteral("プログラム (*.EXE *.PIF)"),
                              QStringLiteral("全てのファイル(*.*) (*)")}));
    }

    // The real chooser speaks Japanese throughout: labels with working mnemonics, the list's
    // titles, kinds and Japanese dates, in columns wide enough for them.
    void theChooserIsInJapanese() {
        tebo::test::ScratchDir dir;
        tebo::test::writeBytes(dir.file("TEBO01.DAT"), "");
        QFileDialog chooser;
        FileRequest request;
        request.filter = QStringLiteral("データファイル(*.DAT)|*.DAT|");
        request.directory = QString::fromStdString(dir.path());
        prepareFileDialog(chooser, ChooserKind::File, request);
        auto* type = chooser.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        QVERIFY(type && type->buddy());
        auto* view = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel* model = view->model();
        QStringList titles;
        for (int c = 0; c < 4; ++c) titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"名前", "サイズ", "種類", "更新日時"}));
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 1);
        const QModelIndex row = model->index(0, 0, view->rootIndex());
        QCOMPARE(row.data().toString(), QStringLiteral("TEBO01.DAT"));
        QCOMPARE(row.siblingAtColumn(2).data().toString(), QStringLiteral("DAT ファイル"));
        const QString changed = row.siblingAtColumn(3).data().toString();
        QVERIFY2(
            QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$").match(changed).hasMatch(),
            qPrintable(changed));
        const QFontMetrics metrics(view->font());
        for (int c = 1; c < 4; ++c)
            QVERIFY(view->header()->sectionSize(c) >
                    metrics.horizontalAdvance(model->data(row.siblingAtColumn(c)).toString()));
    }

    void fileChooserAsks() {
        ScriptedFileDialogs dialogs;
        dialogs.answers.push_back({true, QStringLiteral("/data/photo.bmp"), 2});
        FileRequest request;
        request.filter = QStringLiteral("A|*.a|B|*.b|");
        request.directory = QStringLiteral("/data");
        request.fileName = QStringLiteral("old.bmp");
        request.mustExist = true;
        QVERIFY(FILESANSYO(nullptr, request));
        QCOMPARE(request.fileName, QStringLiteral("/data/photo.bmp"));
        QCOMPARE(request.filterIndex, 2);
        QCOMPARE(dialogs.asked.size(), size_t(1));
        const Asked asked = dialogs.asked[0];
        QCOMPARE(asked.kind, ChooserKind::File);
        QCOMPARE(asked.request.title, QStringLiteral("ファイルを開く"));
        QCOMPARE(asked.request.directory, QStringLiteral("/data"));
        QCOMPARE(asked.request.fileName, QStringLiteral("old.bmp"));
        QVERIFY(asked.request.mustExist);
        QCOMPARE(asked.request.filterIndex, 1);

        // Cancel leaves the request as it was.
        request.title = QStringLiteral("画像ファイル名の参照");
        QVERIFY(!FILESANSYO(nullptr, request));
        QCOMPARE(dialogs.asked[1].request.title, QStringLiteral("画像ファイル名の参照"));
        QCOMPARE(request.fileName, QStringLiteral("/data/photo.bmp"));
        QCOMPARE(request.filterIndex, 2);
    }

    // The filter chosen last is where the next chooser of that purpose starts, for the run;
    // a cancelled chooser changes nothing, and other purposes keep their own.
    void rememberedFilter() {
        ScriptedFileDialogs dialogs;
        auto ask = [](const QString& key) {
            FileRequest request;
            request.filter = QStringLiteral("A|*.a|B|*.b|C|*.c|");
            request.rememberFilterAs = key;
            FILESANSYO(nullptr, request);
        };
        dialogs.answers = {{true, "/x.c", 3}, {false, "", 0}, {true, "/x.b", 2}, {true, "/x.a", 0}};
        ask(QStringLiteral("extapp"));
        ask(QStringLiteral("extapp"));
        ask(QStringLiteral("extapp"));
        ask(QStringLiteral("run"));
        ask(QStringLiteral("extapp"));
        QCOMPARE(dialogs.asked.size(), size_t(5));
        QCOMPARE(dialogs.asked[0].request.filterIndex, 1);  // initially the first
        QCOMPARE(dialogs.asked[1].request.filterIndex, 3);
        QCOMPARE(dialogs.asked[2].request.filterIndex, 3);  // the cancel kept it
        QCOMPARE(dialogs.asked[3].request.filterIndex, 1);  // another purpose
        QCOMPARE(dialogs.asked[4].request.filterIndex, 2);
    }

    void waveChooserSetsItsOwnFilter() {
        ScriptedFileDialogs dialogs;
        dialogs.answers.push_back({true, QStringLiteral("/snd/start.wav"), 2});
        FileRequest request;
        request.title = QStringLiteral("サウンド設定 - 起動");
        request.filter = QStringLiteral("X|*.x|");
        request.filterIndex = 2;
        request.rememberFilterAs = QStringLiteral("sound");
        QVERIFY(WAVFILESANSYO(nullptr, request));
        QCOMPARE(request.fileName, QStringLiteral("/snd/start.wav"));
        const FileRequest& asked = dialogs.asked[0].request;
        QCOMPARE(dialogs.asked[0].kind, ChooserKind::WaveFile);
        QCOMPARE(asked.title, QStringLiteral("サウンド設定 - 起動"));
        QCOMPARE(asked.filter, QStringLiteral("Waveﾌｧｲﾙ|*.wav|全てのﾌｧｲﾙ|*.*|"));
        QCOMPARE(asked.filterIndex, 1);
        QCOMPARE(asked.defaultSuffix, QStringLiteral("wav"));
        // Always the first filter, whatever was chosen before.
        dialogs.answers.push_back({true, QStringLiteral("/snd/end.wav")});
        request.title.clear();
        QVERIFY(WAVFILESANSYO(nullptr, request));
        QCOMPARE(dialogs.asked[1].request.filterIndex, 1);
        QCOMPARE(dialogs.asked[1].request.title, QStringLiteral("サウンドファイル(*.wav)の参照"));
    }

    void directoryChooser_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("chosen") << "/home/u" << true << "/home/u/zip"
                                << "/home/u/zip";
        QTest::newRow("trailing slash") << "/home/u" << true << "/home/u/zip/"
                                        << "/home/u/zip";
        QTest::newRow("root") << "/home/u" << true << "/"
                              << "/";
        QTest::newRow("cancel keeps the text") << "/home/u" << false << ""
                                               << "/home/u";
        QTest::newRow("empty start") << "" << true << "/tmp"
                                     << "/tmp";
    }

    void directoryChooser() {
        QFETCH(QString, start);
        QFETCH(bool, ok);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        ScriptedFileDialogs dialogs;
        dialogs.answers.push_back({ok, answer});
        QString directory = start;
        QCOMPARE(DIRSANSYO(nullptr, QStringLiteral("作業用ファイルのディレクトリ"), directory), ok);
        QCOMPARE(directory, result);
        QCOMPARE(dialogs.asked[0].kind, ChooserKind::Directory);
        QCOMPARE(dialogs.asked[0].request.title, QStringLiteral("作業用ファイルのディレクトリ"));
        QCOMPARE(dialogs.asked[0].request.directory, start);
    }

    void directoryCaption() {
        ScriptedFileDialogs dialogs;
        QString directory;
        QVERIFY(!DIRSANSYO(nullptr, QString(), directory));
        QCOMPARE(dialogs.asked[0].request.title, QStringLiteral("ディレクトリの参照"));
    }

    void informationLine() {
        tebo::test::ScratchDir dir;
        const std::string file = dir.file("sound.wav");
        tebo::test::writeBytes(file, std::string(1234567, 'x'));
        SETFILETIME2(file.c_str(), 1997, 3, 4, 5, 6, 8);
        QCOMPARE(fileInfoLine(QString::fromStdString(file)),
                 QStringLiteral("1997-03-04 05:06:08    1,234,567 ﾊﾞｲﾄ"));
    }

    // The save form names a file that may not exist yet and asks before replacing one.
    void saveFormSetUp() {
        ScriptedFileDialogs dialogs;
        FileRequest request;
        request.saving = true;
        request.mustExist = true;
        QVERIFY(!FILESANSYO(nullptr, request));
        QCOMPARE(dialogs.asked.at(0).request.title, QStringLiteral("名前を付けて保存"));
        QFileDialog dialog;
        prepareFileDialog(dialog, ChooserKind::File, dialogs.asked.at(0).request);
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }

    // The real dialog as the choosers show it: the filters in the dialog's form, the entry
    // chosen before, the start directory, and the information line under the list.
    void realDialogSetUp() {
        tebo::test::ScratchDir dir;
        const QString path = QString::fromStdString(dir.path());
        tebo::test::writeBytes(dir.file("A.WAV"), "RIFF");
        tebo::test::writeBytes(dir.file("b.wav"), "RIFF");
        tebo::test::writeBytes(dir.file("c.txt"), "x");
        FileRequest request;
        request.title = QStringLiteral("画像ファイル名の参照");
        request.filter = QStringLiteral("Text|*.txt|Wave|*.WAV|All|*.*|");
        request.filterIndex = 2;
        request.directory = path;
        request.mustExist = true;
        QFileDialog dialog;
        prepareFileDialog(dialog, ChooserKind::File, request);
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.windowTitle(), request.title);
        QCOMPARE(dialog.objectName(), QStringLiteral("DLG_OFNAME"));
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
        // The dialog's own texts are Japanese whatever translations are installed.
        QCOMPARE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("ディレクトリ(&D):"));
        QCOMPARE(dialog.labelText(QFileDialog::FileName), QStringLiteral("ファイル名(&N):"));
        QCOMPARE(dialog.labelText(QFileDialog::FileType), QStringLiteral("ファイルの種類(&T):"));
        QCOMPARE(dialog.labelText(QFileDialog::Reject), QStringLiteral("キャンセル"));
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn && lookIn->buddy());
        dialog.show();
        auto* accept = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        QVERIFY(accept);
        QCOMPARE(accept->text(), QStringLiteral("OK"));
        dialog.hide();
        QCOMPARE(dialog.nameFilters(), (QStringList{"Text (*.txt)", "Wave (*.WAV)", "All (*)"}));
        QCOMPARE(selectedFilterIndex(dialog), 2);
        dialog.selectNameFilter(dialog.nameFilters().at(2));
        QCOMPARE(selectedFilterIndex(dialog), 3);
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(path).canonicalPath());

        // Upper-case patterns of the old system find lower-case names too.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QTRY_VERIFY(model->rowCount(model->index(path)) > 0);
        QStringList shown;
        const QModelIndex root = model->index(path);
        for (int i = 0; i < model->rowCount(root); ++i) {
            const QModelIndex index = model->index(i, 0, root);
            if (!model->flags(index).testFlag(Qt::ItemIsEnabled)) continue;
            shown << model->fileName(index);
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"A.WAV", "b.wav"}));

        auto* info = dialog.findChild<FlatText*>(QStringLiteral("fileInfo"));
        auto* name = dialog.findChild<FlatText*>(QStringLiteral("fileName"));
        QVERIFY(info && name);
        emit dialog.currentChanged(path + QStringLiteral("/b.wav"));
        QCOMPARE(name->text(), QStringLiteral("b.wav"));
        QVERIFY(info->text().endsWith(QStringLiteral("4 ﾊﾞｲﾄ")));
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("play")));
    }

    void realWaveDialogSetUp() {
        tebo::test::ScratchDir dir;
        const QString path = QString::fromStdString(dir.path());
        tebo::test::writeBytes(dir.file("b.wav"), "RIFF");
        FileRequest request;
        request.filter = waveFilterList();
        request.directory = path;
        QFileDialog dialog;
        prepareFileDialog(dialog, ChooserKind::WaveFile, request);
        QCOMPARE(dialog.objectName(), QStringLiteral("DLG_WAVREF"));
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        QCOMPARE(selectedFilterIndex(dialog), 1);
        auto* info = dialog.findChild<FlatText*>(QStringLiteral("fileInfo"));
        auto* play = dialog.findChild<QPushButton*>(QStringLiteral("play"));
        QVERIFY(info && play);
        QCOMPARE(play->text(), QStringLiteral("再生(&P)"));
        QVERIFY(!play->isEnabled());
        emit dialog.currentChanged(path + QStringLiteral("/b.wav"));
        QVERIFY(play->isEnabled());
        QVERIFY(!info->text().isEmpty());
        // A file that cannot be played is passed over, and the wait cursor goes again.
        dialog.selectFile(path + QStringLiteral("/b.wav"));
        play->click();
        QVERIFY(!QApplication::overrideCursor());
        // Leaving the file clears the line.
        emit dialog.currentChanged(path);
        QVERIFY(info->text().isEmpty());
        QVERIFY(!play->isEnabled());
    }

    void realDirectoryDialogSetUp() {
        tebo::test::ScratchDir dir;
        const QString path = QString::fromStdString(dir.path());
        QFileDialog dialog;
        prepareDirectoryDialog(dialog, QStringLiteral("ディレクトリの参照"), path);
        QCOMPARE(dialog.objectName(), QStringLiteral("DLG_REFDIR"));
        QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
        QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(path).canonicalPath());
        QCOMPARE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("ディレクトリ(&D):"));
        QCOMPARE(dialog.labelText(QFileDialog::FileName), QStringLiteral("ディレクトリ名(&N):"));
        QCOMPARE(dialog.labelText(QFileDialog::Accept), QStringLiteral("OK"));
        // Only directories are listed: no type to choose.
        auto* types = dialog.findChild<QWidget*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types && types->isHidden());
    }

  private:
    using Asked = ScriptedFileDialogs::Asked;
};

TEBO_QTEST(ChoosersTest)
#include "choosers_qtest.moc"
