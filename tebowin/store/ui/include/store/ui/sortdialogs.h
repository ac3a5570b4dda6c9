// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting in the windows: the progress box "DLG_SORTIN" with its cancel button, the sort
// dialog "DLG_SORTER" of command 1128, and the command itself, which keeps the card on the
// same person.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "store/sort.h"
#include "teboutil/ui/dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tebo::store {

// Help topic of the sort dialog.
constexpr int kSortHelpTopic = 10031;

// The default sort key of the settings ("ソートキー"); a value outside 0 to 4 counts as 0.
int defaultSortKey(const std::string& home);

// "DLG_SORTIN": shown while a sort reads and writes. Its cancel button works only while the
// records are read.
class SortProgressDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    SortProgressDialog(QWidget* parent, const std::string& settingsFile);
    bool cancelled() const { return m_cancelled; }
    // Writing has begun: the text says so and cancel is no longer offered.
    void setWriting();
    QString text() const;
    QPushButton* cancelButton() const { return m_cancel; }
    // Escape and the window's close box act as the cancel button.
    void reject() override;

  private:
    void cancel();

    QLabel* m_text;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

// SortDataFile: sorts the file by key (negative: the default key of the settings) under the
// progress box, with owner disabled meanwhile. Failures are shown ("メモリ不足です。" when the
// records do not fit in memory). Used by the sort command, after registration and by the views.
SortOutcome SortDataFile(QWidget* owner, const std::string& home, const std::string& path, int key);

// "DLG_SORTER": the key to sort by. "実行(&G)" sorts and closes with 1, "ｷｬﾝｾﾙ(&Q)" closes with 0.
class SortKeyDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    SortKeyDialog(QWidget* parent, const std::string& home, const std::string& path);
    QComboBox* keys() const { return m_keys; }
    // What the sort run by "実行(&G)" answered.
    SortOutcome outcome() const { return m_outcome; }

  private:
    void run();

    std::string m_home, m_path;
    QComboBox* m_keys;
    SortOutcome m_outcome = SortOutcome::Cancelled;
};

// Command 1128 on the data file at path with the card at page: gives the current record a
// creation stamp, asks for the key, sorts, and moves page to the same record in its new place.
// Returns 1 when the dialog was closed with "実行(&G)" (the caller then refreshes the title and
// redraws the card), else 0.
int runSortCommand(QWidget* parent, const std::string& home, const std::string& path,
                   int16_t& page);

}  // namespace tebo::store
