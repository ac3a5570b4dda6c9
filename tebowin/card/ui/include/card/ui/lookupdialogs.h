// SPDX-License-Identifier: GPL-3.0-or-later
// "DLG_ZIPSET": the postal-code lookup behind the entry form's two "検索..." buttons, and
// "DLG_ZIPERR", shown instead when the dictionary cannot be used.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "teboutil/ui/dialog.h"
#include "tebozip/dictionary.h"

namespace tebo::output {

class PostalLookupDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // Starts with searchText (cp932) in the edit; the dictionary is checked by the caller.
    PostalLookupDialog(QWidget* parent, const std::string& settingsFile,
                       const std::string& dictionaryPath, const std::string& searchText);

    QLineEdit* textEdit() const { return m_text; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* setButton() const { return m_set; }
    QListWidget* results() const { return m_results; }
    QLabel* countLabel() const { return m_count; }
    QLabel* statusLabel() const { return m_status; }
    // The entry as written back after taking it; nullopt when nothing was taken.
    const std::optional<zip::LookupRecord>& taken() const { return m_taken; }

  public slots:
    void search();
    // "セット(&S)" and a double click on a row.
    void take();
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makeDefault(QPushButton* b);
    void restoreInputMode();

    std::string m_path;
    QLineEdit* m_text;
    QPushButton* m_search;
    QLabel* m_count;
    QLabel* m_status;
    QListWidget* m_results;
    QPushButton* m_set;
    std::vector<int64_t> m_indexes;  // the record index of each row
    std::optional<zip::LookupRecord> m_taken;
    int m_formMode = 0;  // the input mode in force when the dialog opened
    int m_editMode = 0;  // the mode the search text is typed in
};

class DictionaryErrorDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DictionaryErrorDialog(QWidget* parent, const std::string& settingsFile,
                          const std::string& dictionaryPath);
  public slots:
    // "OK": the advice box, then the dialog closes.
    void accept() override;
};

// The lookup for one pair of the form's fields: checks the dictionary (showing DLG_ZIPERR
// when it cannot be used), runs DLG_ZIPSET and writes back each field whose text changed.
void PostalLookup(QWidget* form, const std::string& settingsFile, const std::string& dictionaryPath,
                  QLineEdit* code, QLineEdit* address);

}  // namespace tebo::output
