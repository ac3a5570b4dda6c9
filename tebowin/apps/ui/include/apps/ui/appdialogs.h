// SPDX-License-Identifier: GPL-3.0-or-later
// The extension applications' dialogs: the manager "DLG_XAPMGR", a new registration
// "DLG_XAPNEW", a registration's settings "DLG_XAPSET", the start box "DLG_XAPRUN" and the
// start error "DLG_XAPERR". They call the registry's logic and show its answers.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <string>
#include <vector>

#include "apps/registry.h"
#include "teboutil/ui/dialog.h"

namespace tebo::apps {

// "DLG_XAPSET": the name, fixed parameters, the two start flags and the eight wanted-data
// boxes of a registration; "保存(&W)" takes them into the registration.
class SettingsDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    SettingsDialog(QWidget* parent, const std::string& home, Registration& r);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* parametersEdit() const { return m_parameters; }
    QCheckBox* iconicBox() const { return m_iconic; }
    QCheckBox* confirmBox() const { return m_confirm; }
    QCheckBox* wantedBox(int position) const { return m_wanted[static_cast<size_t>(position)]; }

  public slots:
    void reread();  // "読取(&R)"
    void save();    // "保存(&W)"

  private:
    void showFlags();
    Registration& m_r;
    QLineEdit *m_name, *m_parameters;
    QCheckBox *m_iconic, *m_confirm;
    std::array<QCheckBox*, kWantedFlags> m_wanted{};
};

// "DLG_XAPNEW": a program file chosen and checked; "設定(&P)..." goes on to its settings.
class NewDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    NewDialog(QWidget* parent, const std::string& home);

    QLineEdit* fileEdit() const { return m_file; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* settingsButton() const { return m_settings; }
    QLabel* nameText() const { return m_nameText; }
    QLabel* versionText() const { return m_versionText; }
    // The registration the check made (valid after "設定(&P)...").
    Registration& registration() { return m_r; }

  public slots:
    void browse();  // "参照..."
    void check();   // "ﾁｪｯｸ(&C)"

  private:
    void edited();
    std::string m_home;
    Registration m_r;
    QLineEdit* m_file;
    QPushButton *m_browse, *m_check, *m_settings;
    QLabel *m_nameText, *m_versionText, *m_authorText, *m_copyrightText;
};

// "DLG_XAPMGR": the registered applications; "起動(&G)" closes with the chosen one.
class ManagerDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ManagerDialog(QWidget* parent, const std::string& home);
    ~ManagerDialog() override;

    QListWidget* list() const { return m_list; }
    QCheckBox* menuBox() const { return m_menu; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* registerButton() const { return m_register; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* countText() const { return m_count; }
    int cursor() const { return m_cursor; }

  public slots:
    void refresh();
    void registerNew();    // "登録(&E)..."
    void editSettings();   // "設定(&P)..."
    void removeCurrent();  // "削除(&D)"

  private:
    void selected();
    void menuFlagClicked();
    std::string m_home;
    std::string m_path;
    int m_cursor = 0;
    QListWidget* m_list;
    QCheckBox* m_menu;
    QPushButton *m_start, *m_register, *m_settings, *m_remove, *m_close;
    QLabel* m_count;
};

// "DLG_XAPRUN": the fixed parameters and the start-iconic flag of this one start.
class RunDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    RunDialog(QWidget* parent, const std::string& home, Registration& r);
    QLineEdit* parametersEdit() const { return m_parameters; }
    QCheckBox* iconicBox() const { return m_iconic; }

  public slots:
    void run();  // "実行(&G)"

  private:
    Registration& m_r;
    QLineEdit* m_parameters;
    QCheckBox* m_iconic;
};

// "DLG_XAPERR": an application that could not be started, with the system's reason.
class StartErrorDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    StartErrorDialog(QWidget* parent, const std::string& home, const QString& name,
                     const QString& commandLine, const QString& reason);
};

}  // namespace tebo::apps
