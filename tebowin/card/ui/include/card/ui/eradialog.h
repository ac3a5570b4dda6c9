// SPDX-License-Identifier: GPL-3.0-or-later
// "DLG_WADATE": a birth date entered as a Japanese era year, or found from an age.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "card/era.h"
#include "teboutil/ui/dialog.h"

namespace tebo::card {

class EraDateDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // date: the year, month and day the helper starts from.
    EraDateDialog(QWidget* parent, const std::string& settingsFile, const FieldDate& date);

    // The date entered; valid after the dialog was accepted.
    FieldDate date() const { return m_result; }

    QComboBox* eraList() const { return m_era; }
    QLineEdit* eraYearEdit() const { return m_year; }
    QLineEdit* monthEdit() const { return m_month; }
    QLineEdit* dayEdit() const { return m_day; }
    QLineEdit* ageEdit() const { return m_age; }
    QPushButton* calculateButton() const { return m_calculate; }
    QPushButton* okButton() const { return m_ok; }

  public slots:
    void calculate();
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showYear(int year);

    QComboBox* m_era;
    QLineEdit *m_year, *m_month, *m_day, *m_age;
    QPushButton *m_calculate, *m_ok, *m_cancel;
    FieldDate m_result;
};

// Runs the helper on date; true with date changed to what was entered when it succeeded.
bool runEraDateDialog(QWidget* owner, const std::string& settingsFile, FieldDate& date);

}  // namespace tebo::card
