// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a data file against the postal-code dictionary as a dialog: the records whose
// code and address disagree, each with the dictionary's suggestion, taken one by one or all.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "card/postalcheck.h"
#include "teboutil/ui/dialog.h"

namespace tebo::output {

class PostalCheckDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PostalCheckDialog(QWidget* parent, const std::string& settingsFile, const std::string& dataPath,
                      std::vector<CheckFinding> findings);

    QListWidget* findings() const { return m_list; }
    QPushButton* takeButton() const { return m_take; }
    QPushButton* takeAllButton() const { return m_takeAll; }
    // The records written so far.
    int written() const { return m_written; }

  public slots:
    // "選択を適用(&S)": the suggestion of the selected row's record.
    void takeSelected();
    // "すべて適用(&A)": every suggestion there is.
    void takeAll();

  private:
    void take(const std::vector<size_t>& rows);
    void refill();

    std::string m_dataPath;
    std::vector<CheckFinding> m_findings;
    QListWidget* m_list;
    QLabel* m_count;
    QPushButton *m_take, *m_takeAll;
    int m_written = 0;
};

// "%5d %-4s %-8.8s %-40.40s → %s": the record's number from 1, 自宅 or 会社, the code, the
// address and the suggestion (the code to take and its address, or what the dictionary has).
std::string checkRow(const CheckFinding& f);

// Checks the data file against the dictionary and shows the dialog (or a message when every
// record agrees, or the check failed). Returns the number of records written.
int RunPostalCheck(QWidget* owner, const std::string& settingsFile, const std::string& dataPath,
                   const std::string& dictionaryPath);

}  // namespace tebo::output
