// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the twenty data files: the list "DLG_DFLMGR" (switch, change, unregister,
// order, merge), registering or changing an entry "DLG_DFUPD", unregistering "DLG_DFDEL", the
// password "DLG_DFCKPW", the information "DLG_DFINFO", the order "DLG_DFLJUN" and the choice
// of a data file for another operation "DLG_DFPICK".
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "store/datafilelist.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tebo::ui {
class ListBox;
}

namespace tebo::store {

// Help topics.
constexpr int kDataFileListHelpTopic = 10001;
constexpr int kDataFileOrderHelpTopic = 10004;
constexpr int kEntryChangeHelpTopic = 10006;

// CheckPassword: 1 when entry k of the list is not protected or the user typed its password
// into "DLG_DFCKPW"; 0 otherwise (a wrong password is told with message 63).
int CheckPassword(QWidget* owner, const std::string& home, int k);

// "DLG_DFCKPW": title = the entry's comment, the password edit and "OK".
class PasswordDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PasswordDialog(QWidget* parent, const std::string& settingsFile, const DataFileEntry& entry);
    QLineEdit* passwordEdit() const { return m_password; }

  private:
    QLineEdit* m_password;
};

// "DLG_DFUPD" (title "データファイル情報の変更") on entry index. The current data file keeps
// its path and password: those controls are disabled and only its comment changes. "OK"
// writes the entry (creating a missing file empty) and closes with 1; what cannot be stored
// (a path longer than the list's field, a character without a cp932 form, a password longer
// than 4 bytes) is told and the dialog stays.
class EntryChangeDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    EntryChangeDialog(QWidget* parent, const std::string& home, int index, bool isCurrent);

    QLineEdit* commentEdit() const { return m_comment; }
    QLineEdit* pathEdit() const { return m_path; }
    QPushButton* browseButton() const { return m_browse; }
    QCheckBox* protectBox() const { return m_protect; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLabel* passwordLabel() const { return m_passwordLabel; }
    QPushButton* okButton() const { return m_ok; }

    // The note shown on the password controls: the password only keeps others from opening the
    // file by chance; the data itself is stored as it is, not encrypted.
    static QString passwordNote();

  private:
    void browse();
    void ok();
    void updateControls();

    std::string m_home;
    int m_index;
    bool m_isCurrent;
    std::string m_storedComment;  // the entry's comment bytes as the list holds them
    QLineEdit *m_comment, *m_path, *m_password;
    QPushButton *m_browse, *m_ok;
    QCheckBox* m_protect;
    QLabel* m_passwordLabel;
};

// "DLG_DFDEL" (title "データファイル削除") on entry index, which is not the current data file.
// "はい(&Y)" unregisters it and, with "データも消してしまう(&R)" checked and message 12 answered
// Yes, empties its data file; closes with 1. "いいえ(&N)" closes with 0.
class UnregisterDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    UnregisterDialog(QWidget* parent, const std::string& home, int index);

    QLabel* commentLine() const { return m_comment; }
    QLabel* changedText() const { return m_changed; }
    QLabel* countText() const { return m_count; }
    QCheckBox* eraseBox() const { return m_erase; }
    QPushButton* yesButton() const { return m_yes; }

  private:
    void yes();

    std::string m_home;
    int m_index;
    QLabel *m_comment, *m_changed, *m_count;
    QCheckBox* m_erase;
    QPushButton* m_yes;
};

// Unregisters entry index with "DLG_DFDEL"; the current data file is refused with message 13.
// 1 when the entry was unregistered.
int unregisterDataFile(QWidget* owner, const std::string& home, int index, bool isCurrent);

// "DLG_DFINFO" (title "データファイル情報") on the current entry.
class DataFileInfoDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DataFileInfoDialog(QWidget* parent, const std::string& home, int currentNumber);

    QLabel* commentLine() const { return m_comment; }
    QLabel* pathText() const { return m_path; }
    QLabel* countText() const { return m_count; }
    QLabel* changedText() const { return m_changed; }
    QLabel* dataSpaceLine() const { return m_dataSpace; }
    QLabel* workSpaceLine() const { return m_workSpace; }

  private:
    QLabel *m_comment, *m_path, *m_count, *m_changed, *m_dataSpace, *m_workSpace;
};

// "DLG_DFLJUN" (title "データファイル一覧の順番変更"). Clicking a row without a position gives
// it the next one; clicking the row that received the last takes it back; any other row with
// a position only beeps. "実行(&G)" rewrites the list in the new order (rows left without a
// position follow in their order) and keeps track of the current data file's new number.
class OrderDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    OrderDialog(QWidget* parent, const std::string& home, int16_t currentNumber);

    bool orderChanged() const { return m_changed; }
    // The current data file's number in the list as it is now.
    int16_t currentNumber() const { return m_current; }
    const std::array<int, kListEntries>& positions() const { return m_positions; }

    QListWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    QPushButton* runButton() const { return m_run; }

  private:
    void fill();
    void rowClicked(QListWidgetItem* item);
    void run();

    std::string m_home;
    DataFileList m_entries{};
    std::array<int, kListEntries> m_positions{};
    int m_counter = 0;
    int16_t m_current;
    bool m_changed = false;
    QListWidget* m_list;
    QLabel* m_status;
    QPushButton* m_run;
};

// The list of the data files with the heading, as "DLG_DFLMGR" and "DLG_DFPICK" show it.
class DataFileRows {
  public:
    DataFileRows(QWidget* dialog, const std::string& home);
    // Reads the list again and refills the rows, "★" on currentNumber; selects select.
    void fill(int currentNumber, int select);
    bool isRegistered(int k) const { return m_entries[static_cast<size_t>(k)].isRegistered(); }
    const DataFileList& entries() const { return m_entries; }
    QLabel* heading() const { return m_heading; }
    QListWidget* list() const { return m_list; }
    ui::ListBox& box() const { return *m_box; }

  private:
    std::string m_home;
    DataFileList m_entries{};
    QLabel* m_heading;
    QListWidget* m_list;
    ui::ListBox* m_box;
};

// "DLG_DFPICK" (title "データファイルの選択"): the caller's label in the prompt
// "%sデータファイルを選択して下さい。", the entry
// number starting selected. "選択(&S)" (or a double click on a registered entry) closes with 1
// when CheckPassword passes; "変更(&U)..." changes the selected entry.
class PickDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PickDialog(QWidget* parent, const std::string& home, int number, const QString& label,
               int currentNumber);

    int chosen() const { return m_chosen; }
    QListWidget* list() const { return m_rows.list(); }
    QLabel* prompt() const { return m_prompt; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* changeButton() const { return m_change; }

  private:
    void selectionChanged();
    void choose();
    void change();

    std::string m_home;
    int m_current;
    int m_chosen = -1;
    DataFileRows m_rows;
    QLabel* m_prompt;
    QPushButton *m_choose, *m_change;
};

// PickDataFile: 1 when the user chose an entry (number is then set to it), else 0. label is
// what the prompt is filled with ("複写先の", "移動先の", "保存先の").
int PickDataFile(QWidget* owner, const std::string& home, int& number, const QString& label,
                 int currentNumber);

// "DLG_DFLMGR" (title "データファイル一覧"). "切替え(&C)" (or a double click on a registered
// entry that is not current) closes with 1 and chosen() set; "閉じる(&Q)" closes with 0.
// Changes, unregistering, the order and merging go straight to the list file; a new order
// moves the current data file's number, which currentNumber() follows.
class DataFileListDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DataFileListDialog(QWidget* parent, const std::string& home, int16_t currentNumber);

    int16_t currentNumber() const { return m_current; }
    int chosen() const { return m_chosen; }
    bool orderChanged() const { return m_orderChanged; }
    // An entry was changed or unregistered, the order changed or a merge completed: what the
    // title and the card show may differ now even without a switch.
    bool listChanged() const { return m_listChanged; }

    QListWidget* list() const { return m_rows.list(); }
    QPushButton* switchButton() const { return m_switch; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* unregisterButton() const { return m_unregister; }
    QPushButton* orderButton() const { return m_order; }
    QPushButton* mergeButton() const { return m_merge; }

  private:
    void selectionChanged();
    void switchTo();
    void change();
    void unregister();
    void order();
    void merge();
    void rebuild();

    std::string m_home;
    int16_t m_current;
    int m_chosen = -1;
    bool m_orderChanged = false;
    bool m_listChanged = false;
    DataFileRows m_rows;
    QPushButton *m_switch, *m_change, *m_unregister, *m_order, *m_merge;
};

}  // namespace tebo::store
