// SPDX-License-Identifier: GPL-3.0-or-later
// The phone book "DLG_TELCHO": a data file's records by kana group, one number kind at a
// time, with its dial box "DLG_TELEGO".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <functional>
#include <string>

#include "phone/dial.h"
#include "phone/phonebook.h"
#include "teboutil/ui/dialog.h"

namespace tebo::phone {

// The phone book's dial box for one record and kind.
class PhoneDialBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PhoneDialBox(QWidget* parent, const std::string& home, const store::Record& record, int kind,
                 const DialSettings& settings);
    QCheckBox* headerCheck() const { return m_addHeader; }
    QLineEdit* headerEdit() const { return m_header; }
    QListWidget* responses() const { return m_responses; }
    QPushButton* executeButton() const { return m_execute; }

  private:
    void execute();

    std::string m_home;
    store::Record m_record;
    int m_kind;
    DialSettings m_settings;
    QCheckBox* m_addHeader;
    QLineEdit* m_header;
    QListWidget* m_responses;
    QPushButton* m_execute;
};

class PhoneBookDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // Opens on the kind and group of the settings, at the place they keep.
    PhoneBookDialog(QWidget* parent, const std::string& home, PhoneBook& book,
                    const DialSettings& settings);

    QTabBar* tabs() const { return m_tabs; }
    QComboBox* kinds() const { return m_kinds; }
    QListWidget* list() const { return m_list; }
    QPushButton* dialButton() const { return m_dial; }
    QLabel* countLabel() const { return m_count; }

  public slots:
    // Closing keeps the place, the group and the kind in the settings.
    void done(int result) override;

  private:
    void fill(int group, int kind);
    void selectionChanged();
    void dialSelected();

    std::string m_home;
    PhoneBook& m_book;
    DialSettings m_settings;
    QTabBar* m_tabs;
    QComboBox* m_kinds;
    QListWidget* m_list;
    QLabel* m_count;
    QPushButton* m_dial;
};

// The phone book of the data file: loads it (showing "電話帳: 準備中..." through message and the
// wait cursor meanwhile) and runs the dialog; an empty or unreadable file closes it at once.
void RunPhoneBook(QWidget* owner, const std::string& home, const std::string& path,
                  const DialSettings& settings, const std::function<void(const QString&)>& message);

}  // namespace tebo::phone
