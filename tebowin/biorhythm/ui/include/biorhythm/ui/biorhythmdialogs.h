// SPDX-License-Identifier: GPL-3.0-or-later
// The biorhythm box "DLG_BIORZM" of a person, its graph of the three curves, and the base-date
// box "DLG_HIDZKE".
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "biorhythm/biorhythm.h"
#include "store/datacommands.h"
#include "teboutil/ui/dialog.h"

class QLabel;

namespace tebo::biorhythm {

// The graph: the axis, a dotted line every seventh column and the three curve characters,
// one column per half character height, as many as the width holds.
class BiorhythmGraph : public QWidget {
    Q_OBJECT
  public:
    explicit BiorhythmGraph(QWidget* parent);
    void setDays(int days);
    int days() const { return m_days; }
    // The columns drawn at the present width.
    int columns() const;
    QSize sizeHint() const override;

  signals:
    void columnsChanged(int columns);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_days = 0;
};

class BiorhythmDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    BiorhythmDialog(QWidget* parent, const std::string& home, const Person& person,
                    const Date& base);
    const Date& baseDate() const { return m_base; }
    BiorhythmGraph* graph() const { return m_graph; }
    // Sets the base date as the base-date box does, and redraws.
    void setBaseDate(const Date& base);

  private:
    void changeBaseDate();
    void showTexts();

    std::string m_home;
    Person m_person;
    Date m_base;
    BiorhythmGraph* m_graph;
    QLabel* m_span;
    QPushButton* m_baseButton;
};

class BaseDateDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    BaseDateDialog(QWidget* parent, const std::string& home, const Date& date);
    // The three numbers as typed (an empty edit is 0).
    Date date() const;
    void setDate(const Date& date);

  private:
    QLineEdit* m_year;
    QLineEdit* m_month;
    QLineEdit* m_day;
};

// ChangeBaseDate: the base-date box over owner on date; true (date changed) when OK was
// pressed.
bool ChangeBaseDate(QWidget* owner, const std::string& home, Date& date);

// ShowBiorhythm: the box of record index of the data file; the no-birthday message (noBirthdayText)
// for a record without a birthday. Nothing is written.
void ShowBiorhythm(QWidget* owner, const std::string& home, const std::string& path, int index);

// Registers the biorhythm 190.
void setBiorhythmFeatures(store::DataCommandHandler& handler, const std::string& home);

}  // namespace tebo::biorhythm
