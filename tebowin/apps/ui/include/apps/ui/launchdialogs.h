// SPDX-License-Identifier: GPL-3.0-or-later
// The configured programs' dialogs: the run box "DLG_EXCOMD", the item commands "DLG_ITCOMD"
// and the image path box "DLG_GFLOAD".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "card/layout.h"
#include "teboutil/ui/dialog.h"

namespace tebo::apps {

// "DLG_EXCOMD": any file opened with its associated program; the history is kept in EXCOMD.
class RunBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    RunBox(QWidget* parent, const std::string& home);
    ~RunBox() override;
    QComboBox* combo() const { return m_combo; }
    QCheckBox* iconicBox() const { return m_iconic; }
    const std::vector<std::string>& history() const { return m_history; }

  public slots:
    void run();  // "実行(&G)"
    void browse();

  private:
    void fillCombo();
    std::string m_home;
    std::vector<std::string> m_history;
    QComboBox* m_combo;
    QCheckBox* m_iconic;
};

// "DLG_ITCOMD": one command per data item, written as soon as it is chosen.
class ItemCommandDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ItemCommandDialog(QWidget* parent, const std::string& home, const card::LayoutMemory& layout);
    QListWidget* items() const { return m_items; }
    QListWidget* commands() const { return m_commands; }

  private:
    void itemChosen();
    void commandChosen();
    std::string m_home;
    std::vector<int> m_numbers;
    QListWidget *m_items, *m_commands;
};

// "DLG_GFLOAD": a record without an image path asks for one before the image loader starts.
class ImagePathBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ImagePathBox(QWidget* parent, const std::string& home, const QString& loader);
    QLineEdit* fileEdit() const { return m_file; }
    QCheckBox* storeBox() const { return m_store; }
    QPushButton* runButton() const { return m_run; }

  private:
    QLineEdit* m_file;
    QCheckBox* m_store;
    QPushButton* m_run;
};

}  // namespace tebo::apps
