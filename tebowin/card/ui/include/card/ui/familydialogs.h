// SPDX-License-Identifier: GPL-3.0-or-later
// The family dialog "DLG_DENFAM" that edits the four members of a record, and the family box
// "DLG_KAZOKU" that shows them.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

#include "card/family.h"
#include "card/ui/environment.h"
#include "store/record.h"
#include "teboutil/ui/dialog.h"

namespace tebo::card {

class FamilyDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // Works on record, which the caller keeps: "和暦..." writes a birthday into it at once,
    // "保存(&W)" the edited fields.
    FamilyDialog(QWidget* parent, const CardEnvironment& env, store::Record& record);
    ~FamilyDialog() override;

    // The 16 edits in the order of the input-mode rows: names, relationships, birthdays, sexes.
    QLineEdit* edit(int row) const { return m_edits.at(static_cast<size_t>(row)); }
    QPushButton* eraButton(int k) const { return m_era.at(static_cast<size_t>(k)); }
    const FamilyInputRows& inputRows() const { return m_rows; }

  public slots:
    void accept() override;
    void chooseEraDate(int k);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int rowOf(QObject* edit) const;

    CardEnvironment m_env;
    store::Record& m_record;
    FamilyInputRows m_rows;
    int m_openingMode = 0;
    std::array<QLineEdit*, kFamilyInputRows> m_edits{};
    std::array<QPushButton*, 4> m_era{};
};

// Edits the family of a record buffer; 1 when stored with "保存(&W)", 0 otherwise.
int EditFamily(QWidget* owner, const CardEnvironment& env, store::Record& record);

class FamilyBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    FamilyBox(QWidget* parent, const CardEnvironment& env, store::Record& record);
    QLabel* line(int k) const { return m_lines.at(static_cast<size_t>(k)); }
    // Whether a family dialog opened from the box stored its fields.
    bool stored() const { return m_stored; }

  public slots:
    // "変更(&U)...": the family dialog on the record, then the lines again.
    void change();
    void fillLines();

  private:
    CardEnvironment m_env;
    store::Record& m_record;
    QLabel* m_heading;
    std::array<QLabel*, 4> m_lines{};
    bool m_stored = false;
};

// Command 114: shows the family of record index; the record is written back (with a new update
// stamp) when a family dialog opened from the box stored it. Returns 1 then, else 0; 0 without
// showing anything when the record cannot be read.
int ShowFamily(QWidget* owner, const CardEnvironment& env, const std::string& dataPath, int index);

}  // namespace tebo::card
