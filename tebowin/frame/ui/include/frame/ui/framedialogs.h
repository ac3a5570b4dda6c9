// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own small dialogs: the data error "DLG_VERROR", the notices box
// "DLG_OCRASE", the notices viewer "DLG_OCRASL" and the version box "DLG_VERJON".
#pragma once

#include <string>

#include "teboutil/ui/dialog.h"

class QCheckBox;
class QListWidget;
class QTextBrowser;

namespace tebo::frame {

// Help topics of the dialogs.
namespace helptopic {
inline constexpr int kContents = 1;
inline constexpr int kCard = 2;
inline constexpr int kKeys = 3;
// The window's own boxes; kept apart from the numbers the feature dialogs use (10001 on).
inline constexpr int kDataError = 5;
inline constexpr int kNotices = 6;
inline constexpr int kVersion = 7;
inline constexpr int kWelcome = 8;
inline constexpr int kContacts = 9;
}  // namespace helptopic

// "データ表示エラー": the card redraw found no record. exec() answers the button's number:
// 201 register, 102 switch the data file, 100 exit, 2 do nothing.
class DataErrorDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    DataErrorDialog(QWidget* parent, const std::string& settingsFile);
};

// The welcome of a home without any record, in place of the data error: exec() answers
// kRegister (register a first card), one of the three imports, or 0 (later).
class WelcomeDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    static constexpr int kRegister = 201;
    static constexpr int kImportVCard = 1;
    static constexpr int kImportGoogle = 3;
    static constexpr int kImportCsv = 4;
    WelcomeDialog(QWidget* parent, const std::string& settingsFile);
};

// The notices box shown at start with the newest notice. readLater() is the state of
// "読まなかったことにする(&N)" when it closed.
class NoticeBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    NoticeBox(QWidget* parent, const std::string& settingsFile);
    bool readLater() const;

  private:
    QCheckBox* m_later;
};

// "お知らせビューア": every notice by date and title, and the text of the chosen one.
class NoticesViewer : public ui::SuiteDialog {
    Q_OBJECT
  public:
    NoticesViewer(QWidget* parent, const std::string& settingsFile);
    QListWidget* list() const { return m_list; }
    QString shownText() const;

  private:
    QListWidget* m_list;
    QTextBrowser* m_text;
};

// The version box: the program's name and version and copyright from its version keys, the
// logo and the free memory.
class VersionBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    VersionBox(QWidget* parent, const std::string& settingsFile);
};

}  // namespace tebo::frame
