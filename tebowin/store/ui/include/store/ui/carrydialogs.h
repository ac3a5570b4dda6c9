// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying records between data files in the windows: move and copy "DLG_CPMOVE" with its run
// box "DLG_CPMVEX", and the merge "DLG_DFMERG" with its progress box "DLG_DFMRGS".
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "base/categories.h"
#include "store/carry.h"
#include "store/currentfile.h"
#include "teboutil/ui/dialog.h"

class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tebo::store {

class RecordRowsModel;

// Help topics.
constexpr int kMoveCopyHelpTopic = 10033;
constexpr int kMergeHelpTopic = 10005;

// "移動" or "複写".
QString carryModeWord(CarryMode mode);

// "DLG_CPMOVE" (title "データの移動と複写") on a data file or work file; number is its entry of
// the data-file list, -1 for a file the list does not hold. "実行(&G)" picks the destination
// (never the file itself) and carries the selected records there through "DLG_CPMVEX"; the
// list is refilled afterwards.
class MoveCopyDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    MoveCopyDialog(QWidget* parent, const std::string& home, const std::string& path, int number);

    // The records carried while the dialog was open.
    int carried() const { return m_carried; }
    int recordCount() const;
    // Why the file's records could not be listed ("" when they could).
    const std::string& loadError() const { return m_loadError; }

    QListView* list() const { return m_list; }
    QLabel* totalText() const { return m_total; }
    QLabel* selectedText() const { return m_selected; }
    QRadioButton* moveButton() const { return m_move; }
    QRadioButton* copyButton() const { return m_copy; }
    QPushButton* runButton() const { return m_run; }

  private:
    void refill();
    void selectionChanged();
    void run();

    std::string m_home, m_path;
    int m_number;
    base::CategoryComments m_comments;
    int m_carried = 0;
    std::string m_loadError;
    RecordRowsModel* m_model;
    QListView* m_list;
    QLabel *m_total, *m_selected;
    QRadioButton *m_move, *m_copy;
    QPushButton* m_run;
};

struct CarryRequest {
    CarryMode mode = CarryMode::Move;
    std::string home;                // the home directory, whose journal records the carry
    std::string from, to;            // native paths: the current data file and the destination
    int destination = 0;             // entry number of the destination
    std::string destinationComment;  // cp932
    std::vector<int> indexes;        // the chosen records, in file order
    std::vector<std::string> rows;   // their list rows, cp932
};

// "DLG_CPMVEX" (title "データの移動" or "データの複写"): "実行(&G)" carries the records, takes
// each carried one off its list and closes with 1 when all arrived (a failure is told and the
// box closes with 0); "ｷｬﾝｾﾙ(&Q)" closes with 0 and carries nothing.
class CarryDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    CarryDialog(QWidget* parent, const std::string& settingsFile, CarryRequest request);

    const CarryOutcome& outcome() const { return m_outcome; }
    QLabel* destinationLine() const { return m_destination; }
    QLabel* countLine() const { return m_count; }
    QLabel* status() const { return m_status; }
    QListView* list() const { return m_list; }
    QPushButton* runButton() const { return m_run; }

  private:
    void run();

    CarryRequest m_request;
    CarryOutcome m_outcome;
    RecordRowsModel* m_model;
    QListView* m_list;
    QLabel *m_destination, *m_count, *m_status;
    QPushButton *m_run, *m_cancel;
};

// The bar of the progress box: filled in blue from the left, " %d%% " in the middle.
class ProgressBar : public QWidget {
    Q_OBJECT
  public:
    explicit ProgressBar(QWidget* parent);
    void setPercent(int percent);
    int percent() const { return m_percent; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_percent = 0;
};

// "DLG_DFMRGS" (title "データファイル結合"). "ｷｬﾝｾﾙ" (and Esc) asks the merge to stop at the
// next record: the text becomes message 71 and the button is disabled.
class MergeProgressBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    MergeProgressBox(QWidget* parent, const std::string& settingsFile);

    // done of total records handled: the first half joins ("結合中"), the second saves ("保存中").
    void setProgress(long done, long total);
    bool cancelled() const { return m_cancelled; }
    ProgressBar* bar() const { return m_bar; }
    QLabel* phase() const { return m_phase; }
    QLabel* status() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }

  public slots:
    void reject() override;

  signals:
    void progressed(long done, long total);

  private:
    void cancel();

    bool m_cancelled = false;
    ProgressBar* m_bar;
    QLabel *m_phase, *m_status;
    QPushButton* m_cancel;
};

// "DLG_DFMERG" (title "データファイルの結合"): the data files that exist, hold records and are
// not protected, several selectable. "実行(&G)" (two files at least) picks the destination,
// asks whether to overwrite it when it holds records (message 2004), and merges under the
// progress box; a stop for any reason ends with message 2003.
class MergeDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    MergeDialog(QWidget* parent, const std::string& home, int currentNumber);

    // What the last merge answered (Failed with no message until one ran or when abandoned).
    const MergeOutcome& outcome() const { return m_outcome; }
    // How many merges completed while the dialog was open.
    int completed() const { return m_completed; }
    // The entry numbers the rows stand for.
    const std::vector<int>& candidates() const { return m_candidates; }

    QListWidget* list() const { return m_list; }
    QLabel* filesText() const { return m_files; }
    QLabel* totalText() const { return m_total; }
    QPushButton* runButton() const { return m_run; }

  public slots:
    void reject() override;

  signals:
    // The progress box is up; it goes when the merge ends.
    void mergeStarted(tebo::store::MergeProgressBox* box);

  private:
    void fill();
    void selectionChanged();
    void run();
    void stopped(const QString& error, const QString& title);

    std::string m_home;
    int m_current;
    bool m_running = false;
    int m_completed = 0;
    std::vector<int> m_candidates;
    std::vector<int> m_counts;
    std::vector<std::string> m_paths;
    MergeOutcome m_outcome;
    QListWidget* m_list;
    QLabel *m_files, *m_total;
    QPushButton *m_run, *m_close, *m_help;
};

}  // namespace tebo::store
