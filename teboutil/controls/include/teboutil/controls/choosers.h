// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's three choosers: any file, wave files (with a play button) and directories.
// They run the file dialog behind one injectable interface, so tests answer them without a
// dialog on the screen.
#pragma once

#include <QString>

#include <deque>
#include <vector>

class QFileDialog;
class QWidget;

namespace tebo::controls {

enum class ChooserKind { File, WaveFile, Directory };

// What the caller prepares, as the old open-file record held it.
struct FileRequest {
    QString title;          // empty: the chooser's own caption
    QString filter;         // "text|pattern|text|pattern|"
    int filterIndex = 1;    // in: the entry shown first (from 1); out: the entry used
    QString directory;      // the directory to start in (empty: the current one)
    QString fileName;       // in: the name to start with; out: the chosen path
    QString defaultSuffix;  // added to a typed name without one
    bool mustExist = false;
    // A chooser for a file to write: asks before an existing file is replaced.
    bool saving = false;
    // Lists only files this user may run (and the directories to reach them).
    bool executables = false;
    // When not empty, the chooser starts with the entry last chosen under this key (while
    // the program runs) and keeps the one chosen now; filterIndex is then only the first
    // time's entry.
    QString rememberFilterAs;
};

// The captions of the choosers when the caller gives no title.
QString fileChooserCaption();       // "ファイルを開く"
QString saveChooserCaption();       // "名前を付けて保存"
QString waveChooserCaption();       // "サウンドファイル(*.wav)の参照"
QString directoryChooserCaption();  // "ディレクトリの参照"
// The filter list the wave chooser always uses.
QString waveFilterList();  // "Waveﾌｧｲﾙ|*.wav|全てのﾌｧｲﾙ|*.*|"

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Runs the chooser for a file; true on OK with fileName and filterIndex filled.
    virtual bool chooseFile(QWidget* owner, ChooserKind kind, FileRequest& request) = 0;
    // Runs the chooser for a directory starting in directory; true on OK with it filled.
    virtual bool chooseDirectory(QWidget* owner, const QString& title, QString& directory) = 0;
};

// The interface in use: the real dialogs unless a test set another.
FileDialogs& fileDialogs();
// Sets the interface in use (nullptr: the real dialogs again). The caller keeps ownership.
void setFileDialogs(FileDialogs* replacement);

// For tests: records every request and answers from a queue (Cancel when it is empty).
class ScriptedFileDialogs : public FileDialogs {
  public:
    struct Answer {
        bool ok = false;
        QString path;
        int filterIndex = 0;  // 0: the entry shown first
    };
    struct Asked {
        ChooserKind kind;
        FileRequest request;  // for a directory: title and start directory
    };
    ScriptedFileDialogs() { setFileDialogs(this); }
    ~ScriptedFileDialogs() override { setFileDialogs(nullptr); }

    bool chooseFile(QWidget* owner, ChooserKind kind, FileRequest& request) override;
    bool chooseDirectory(QWidget* owner, const QString& title, QString& directory) override;

    std::deque<Answer> answers;
    std::vector<Asked> asked;

  private:
    Answer next();
};

// The choosers. Each returns true when the user pressed OK.
// FILESANSYO: any file, with the caller's filter, title, start directory and name.
bool FILESANSYO(QWidget* owner, FileRequest& request);
// WAVFILESANSYO: a wave file; the filter, its first entry and the suffix "wav" are its own.
bool WAVFILESANSYO(QWidget* owner, FileRequest& request);
// DIRSANSYO: a directory; directory holds the start (used when not empty) and receives the
// choice, without a trailing "/" except for the root itself. Unchanged on Cancel.
bool DIRSANSYO(QWidget* owner, const QString& title, QString& directory);

// The line the file choosers show for a selected file: date, time and size,
// "%4d-%02d-%02d %02d:%02d:%02d %12s ﾊﾞｲﾄ".
QString fileInfoLine(const QString& path);

// The real dialogs, set up as the choosers show them (not yet shown), for the real
// interface and for tests of the set-up.
void prepareFileDialog(QFileDialog& dialog, ChooserKind kind, const FileRequest& request);
void prepareDirectoryDialog(QFileDialog& dialog, const QString& title, const QString& start);
// The entry (from 1) of the filter list selected in a dialog prepared so; 0 when none is.
int selectedFilterIndex(const QFileDialog& dialog);

}  // namespace tebo::controls
