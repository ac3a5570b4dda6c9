// SPDX-License-Identifier: GPL-3.0-or-later
// The file, wave-file and directory choosers, the filter remembered for the run, and the
// real dialogs behind them.
#include "teboutil/controls/choosers.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

#include "teboutil/controls/filefilter.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/fileio.h"
#include "teboutil/text.h"
#include "teboutil/ui/sound.h"

namespace tebo::controls {
namespace {

// The filter entry last chosen per key, for the program's run.
QHash<QString, int>& rememberedFilters() {
    static QHash<QString, int> filters;
    return filters;
}

// The file list's columns in Japanese: the titles, the kind of each entry and its change time
// in the Japanese form, whatever translations and locale the system has.
class JapaneseFileColumns : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const titles[] = {"名前", "サイズ", "種類", "更新日時"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(titles[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        if (index.column() == 3)
            return japanese.toString(files->lastModified(source),
                                     QStringLiteral("yyyy/MM/dd HH:mm"));
        if (index.column() == 1)
            return files->isDir(source)
                       ? QString()
                       : japanese.formattedDataSize(files->size(source), 1,
                                                    QLocale::DataSizeTraditionalFormat);
        if (files->isDir(source)) return QStringLiteral("フォルダ");
        const QString suffix = files->fileInfo(source).suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix + QStringLiteral(" ファイル");
    }
};

// Each column of the file list wide enough for what it shows.
void widenFileColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    const QFontMetrics metrics(view->font());
    const int pad = metrics.horizontalAdvance(QStringLiteral("MM"));
    const QString widest[] = {QString(16, QChar(u'あ')), QStringLiteral("999.9 KB"),
                              QStringLiteral("DAT ファイル"), QStringLiteral("2026/12/31 23:59")};
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        const int width = metrics.horizontalAdvance(widest[column]) + pad;
        view->header()->resizeSection(column, width);
        total += width;
    }
    // The places beside the list: the root and the home directory, named by their paths
    // (the built-in "Computer" entry has no Japanese name).
    dialog.setSidebarUrls(
        {QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(QDir::homePath())});
    // Wide enough for the columns beside the places list.
    dialog.resize(std::max(dialog.width(), total + metrics.horizontalAdvance(QString(12, 'M'))),
                  dialog.height());
}

// The dialog's own texts in the suite's language, whatever translations are installed, with
// the mnemonics the old open dialogs had (N, D, T).
void labelInJapanese(QFileDialog& dialog, const QString& nameLabel) {
    dialog.setProxyModel(new JapaneseFileColumns(&dialog));
    widenFileColumns(dialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ディレクトリ(&D):"));
    dialog.setLabelText(QFileDialog::FileName, nameLabel);
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類(&T):"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    // The directory and type labels have no buddy of their own, so their mnemonics would show
    // as "&D" and "&T".
    for (const auto& [label, control] :
         {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
        auto* text = dialog.findChild<QLabel*>(QLatin1String(label));
        auto* buddy = dialog.findChild<QWidget*>(QLatin1String(control));
        if (text && buddy) text->setBuddy(buddy);
    }
}

void hideFileTypes(QFileDialog& dialog) {
    for (const char* child : {"fileTypeCombo", "fileTypeLabel"})
        if (auto* widget = dialog.findChild<QWidget*>(QLatin1String(child))) widget->hide();
}

// Extra rows under the dialog's own controls: the information line, and the selected name
// or the play button.
void addChooserRows(QFileDialog& dialog, ChooserKind kind) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return;

    auto* info = new FlatText(&dialog, FlatText::kRaised);
    info->setObjectName(QStringLiteral("fileInfo"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    FlatText* name = nullptr;
    QPushButton* play = nullptr;
    if (kind == ChooserKind::File) {
        name = new FlatText(&dialog, FlatText::kRaised);
        name->setObjectName(QStringLiteral("fileName"));
        row->addWidget(name, 1);
        row->addWidget(info, 2);
    } else {
        play = new QPushButton(QStringLiteral("再生(&P)"), &dialog);
        play->setObjectName(QStringLiteral("play"));
        play->setAutoDefault(false);
        play->setEnabled(false);
        row->addWidget(info, 1);
        row->addWidget(play);
    }
    const int height = info->sizeHint().height() + 2;
    info->setMinimumHeight(height);
    if (name) name->setMinimumHeight(height);
    grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());

    QObject::connect(&dialog, &QFileDialog::currentChanged, info,
                     [info, name, play](const QString& path) {
                         const QFileInfo file(path);
                         if (file.isFile()) {
                             info->setText(fileInfoLine(path));
                             if (name) name->setText(file.fileName());
                         } else if (play) {
                             info->setText(QString());
                         }
                         if (play) play->setEnabled(file.isFile());
                     });
    if (play) {
        QObject::connect(play, &QPushButton::clicked, &dialog, [&dialog] {
            const QStringList files = dialog.selectedFiles();
            // At once and to its end, under the wait cursor.
            if (!files.isEmpty()) PLAYWAVE(files.front(), 1);
        });
        // One type of file: the type list is not offered.
        hideFileTypes(dialog);
    }
}

class RealFileDialogs : public FileDialogs {
  public:
    bool chooseFile(QWidget* owner, ChooserKind kind, FileRequest& request) override {
        QFileDialog dialog(owner);
        prepareFileDialog(dialog, kind, request);
        if (dialog.exec() != QDialog::Accepted) return false;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return false;
        request.fileName = files.front();
        if (const int used = selectedFilterIndex(dialog)) request.filterIndex = used;
        return true;
    }

    bool chooseDirectory(QWidget* owner, const QString& title, QString& directory) override {
        QFileDialog dialog(owner);
        prepareDirectoryDialog(dialog, title, directory);
        if (dialog.exec() != QDialog::Accepted) return false;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return false;
        directory = files.front();
        return true;
    }
};

RealFileDialogs g_real;
FileDialogs* g_current = nullptr;

// Runs a file chooser on a copy of the request, so the caller's request only changes on OK.
bool runFileChooser(QWidget* owner, ChooserKind kind, FileRequest shown, FileRequest& request) {
    const QString& key = shown.rememberFilterAs;
    if (!key.isEmpty()) shown.filterIndex = rememberedFilters().value(key, shown.filterIndex);
    if (!fileDialogs().chooseFile(owner, kind, shown)) return false;
    if (!key.isEmpty()) rememberedFilters().insert(key, shown.filterIndex);
    request.fileName = shown.fileName;
    request.filterIndex = shown.filterIndex;
    return true;
}

}  // namespace

QString fileChooserCaption() { return QStringLiteral("ファイルを開く"); }
QString saveChooserCaption() { return QStringLiteral("名前を付けて保存"); }
QString waveChooserCaption() { return QStringLiteral("サウンドファイル(*.wav)の参照"); }
QString directoryChooserCaption() { return QStringLiteral("ディレクトリの参照"); }
QString waveFilterList() { return QStringLiteral("Waveﾌｧｲﾙ|*.wav|全てのﾌｧｲﾙ|*.*|"); }

FileDialogs& fileDialogs() { return g_current ? *g_current : g_real; }
void setFileDialogs(FileDialogs* replacement) { g_current = replacement; }

ScriptedFileDialogs::Answer ScriptedFileDialogs::next() {
    if (answers.empty()) return {};
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedFileDialogs::chooseFile(QWidget*, ChooserKind kind, FileRequest& request) {
    asked.push_back({kind, request});
    const Answer answer = next();
    if (!answer.ok) return false;
    request.fileName = answer.path;
    if (answer.filterIndex > 0) request.filterIndex = answer.filterIndex;
    return true;
}

bool ScriptedFileDialogs::chooseDirectory(QWidget*, const QString& title, QString& directory) {
    FileRequest request;
    request.title = title;
    request.directory = directory;
    asked.push_back({ChooserKind::Directory, request});
    const Answer answer = next();
    if (!answer.ok) return false;
    directory = answer.path;
    return true;
}

bool FILESANSYO(QWidget* owner, FileRequest& request) {
    FileRequest shown = request;
    if (shown.title.isEmpty())
        shown.title = shown.saving ? saveChooserCaption() : fileChooserCaption();
    return runFileChooser(owner, ChooserKind::File, shown, request);
}

bool WAVFILESANSYO(QWidget* owner, FileRequest& request) {
    FileRequest shown = request;
    if (shown.title.isEmpty()) shown.title = waveChooserCaption();
    shown.filter = waveFilterList();
    shown.filterIndex = 1;
    shown.defaultSuffix = QStringLiteral("wav");
    shown.rememberFilterAs.clear();
    return runFileChooser(owner, ChooserKind::WaveFile, shown, request);
}

bool DIRSANSYO(QWidget* owner, const QString& title, QString& directory) {
    QString chosen = directory;
    if (!fileDialogs().chooseDirectory(owner, title.isEmpty() ? directoryChooserCaption() : title,
                                       chosen))
        return false;
    // cleanPath drops a trailing "/" and keeps the root as "/".
    directory = QDir::cleanPath(chosen);
    return true;
}

QString fileInfoLine(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    GETFILETIME2(name.constData(), &year, &month, &day, &hour, &minute, &second);
    char size[32];
    CONVCOMMAFORMATSTRING(GETFILESIZE2(name.constData()), size, sizeof size);
    return QString::asprintf("%4d-%02d-%02d %02d:%02d:%02d %12s ", year, month, day, hour, minute,
                             second, size) +
           QStringLiteral("ﾊﾞｲﾄ");
}

void prepareFileDialog(QFileDialog& dialog, ChooserKind kind, const FileRequest& request) {
    dialog.setObjectName(kind == ChooserKind::WaveFile ? QStringLiteral("DLG_WAVREF")
                                                       : QStringLiteral("DLG_OFNAME"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(request.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist && !request.saving ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    dialog.setWindowTitle(request.title);
    labelInJapanese(dialog, QStringLiteral("ファイル名(&N):"));
    const QStringList filters = dialogNameFilters(parseFilterList(request.filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = request.filterIndex - 1;
        dialog.selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
    }
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.executables)
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    addChooserRows(dialog, kind);
}

void prepareDirectoryDialog(QFileDialog& dialog, const QString& title, const QString& start) {
    dialog.setObjectName(QStringLiteral("DLG_REFDIR"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(title);
    labelInJapanese(dialog, QStringLiteral("ディレクトリ名(&N):"));
    // Only directories are listed, so there is no type to choose.
    hideFileTypes(dialog);
    if (!start.isEmpty()) dialog.setDirectory(start);
}

int selectedFilterIndex(const QFileDialog& dialog) {
    // With the details hidden the dialog names the entry by its text alone: "text" of
    // "text (patterns)".
    const QString selected = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString& filter = filters[i];
        const qsizetype details = filter.lastIndexOf(QLatin1String(" ("));
        if (filter == selected || (details >= 0 && filter.left(details) == selected))
            return static_cast<int>(i + 1);
    }
    return 0;
}

}  // namespace tebo::controls
