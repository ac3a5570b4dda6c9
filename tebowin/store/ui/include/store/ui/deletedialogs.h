// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a record with "DLG_SAKUJO", and the deletion manager "DLG_DELMGR" that purges copies
// from the deleted-record store or restores them into the current data file.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/categories.h"
#include "store/deletion.h"
#include "teboutil/ui/dialog.h"

class QLabel;
class QListView;
class QPushButton;

namespace tebo::store {

class RecordRowsModel;

// Help topics.
constexpr int kDeleteHelpTopic = 10028;
constexpr int kDeletionManagerHelpTopic = 10030;

struct DeleteSounds {
    std::function<void()> confirm;  // "削除の確認": the dialog waits for the answer
    std::function<void()> deleted;  // "削除した時": once per record the compaction drops
};

// "DLG_SAKUJO" (title "データの削除") on the record at page of the file. Without confirmation
// the dialog presses "はい(&Y)" by itself as soon as it shows; with it, the confirmation sound
// plays and the dialog waits. "はい(&Y)" deletes (copy into the store, mark, compact), lowers
// page when the last record went, and closes with 1; "いいえ(&N)" closes with 0.
class DeleteDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DeleteDialog(QWidget* parent, const std::string& home, const std::string& path, int16_t& page,
                 int16_t count, bool confirm, DeleteSounds sounds);

    const DeleteOutcome& outcome() const { return m_outcome; }
    QLabel* nameText() const { return m_name; }
    QLabel* readingText() const { return m_reading; }
    QLabel* addressText() const { return m_address; }
    QLabel* status() const { return m_status; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void yes();

    std::string m_home, m_path;
    int16_t& m_page;
    int16_t m_count;
    bool m_confirm;
    bool m_shown = false;
    DeleteSounds m_sounds;
    DeleteOutcome m_outcome;
    // The record the dialog shows and asks about: only that one is deleted.
    std::optional<Record> m_record;
    QLabel *m_name, *m_reading, *m_address, *m_status;
    QPushButton *m_yes, *m_no;
};

// "DLG_DELMGR" (title "削除データの抹消と復活") over the store of home; restores go to the end
// of the data file at dataPath. When the store becomes empty it says so (message 40) and
// closes itself.
class DeletionManagerDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DeletionManagerDialog(QWidget* parent, const std::string& home, const std::string& dataPath);

    // The records restored into the data file so far.
    int restored() const { return m_restored; }

    QListView* list() const { return m_list; }
    QLabel* countText() const { return m_count; }
    QLabel* status() const { return m_status; }
    QPushButton* purgeButton() const { return m_purge; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* selectAllButton() const { return m_all; }
    QPushButton* clearButton() const { return m_none; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Recounts the store and refills the list; false (and the dialog closed) when it is empty
    // or cannot be read.
    bool refresh();
    void updateButtons();
    // Message 25 for k selected rows with "抹消" or "復活"; true on Yes.
    bool confirm(const QString& word, int k);
    void purge();
    void restore();

    std::string m_home, m_dataPath, m_store;
    base::CategoryComments m_comments;
    int m_restored = 0;
    RecordRowsModel* m_model;
    QListView* m_list;
    QLabel *m_count, *m_status;
    QPushButton *m_purge, *m_restore, *m_all, *m_none;
};

}  // namespace tebo::store
