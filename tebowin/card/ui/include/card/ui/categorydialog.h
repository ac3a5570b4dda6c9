// SPDX-License-Identifier: GPL-3.0-or-later
// The category list of the entry form and "DLG_BMEDIT", the dialog of the ten comments.
#pragma once

#include <QLineEdit>

#include <array>

#include "base/categories.h"
#include "card/ui/environment.h"
#include "teboutil/ui/dialog.h"

class QComboBox;

namespace tebo::card {

// Empties the list and adds "(なし)" and "%c.%-10.10s" for "A" to "J" (entry = letter - "A" + 1).
void FillCategoryList(QComboBox* list, const base::CategoryComments& comments);

class CategoryCommentsDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    CategoryCommentsDialog(QWidget* parent, const std::string& home,
                           const base::CategoryComments& comments);
    QLineEdit* commentEdit(int i) const { return m_edits.at(static_cast<size_t>(i)); }
    // The comments as edited; stays open (false) with a message when a text cannot be stored.
    bool collect(base::CategoryComments& comments) const;

  public slots:
    void accept() override;

  private:
    std::string m_home;
    base::CategoryComments m_comments;
    std::array<QLineEdit*, base::kCategories> m_edits{};
};

// Command 113: edits the comments; on "OK" they are written to the file and the run's copy in
// env is updated. Returns 1 when they were written, 0 otherwise.
int EditCategoryComments(QWidget* owner, const CardEnvironment& env);

}  // namespace tebo::card
