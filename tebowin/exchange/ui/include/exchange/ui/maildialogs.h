// SPDX-License-Identifier: GPL-3.0-or-later
// Mail documents: "DLG_VIMAIL" on a record, the pattern editor "DLG_VIMDEF", the code picker
// "DLG_VIMSEL", and the programs the document is handed to.
#pragma once

#include <functional>
#include <string>

#include "exchange/mail.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tebo::output {

// Starts the programs a mail document goes to (the main program gives the configured ones).
// Each shows its own failure and answers false.
class MailPrograms {
  public:
    virtual ~MailPrograms() = default;
    // The text editor on the document; with wait, returns once the editor has ended.
    virtual bool editDocument(QWidget* owner, const std::string& path, bool wait) = 0;
    // The e-mail address (cp932) goes on the clipboard, then the mail program starts.
    virtual bool startMailProgram(QWidget* owner, const std::string& address) = 0;
    virtual bool startCommunicationProgram(QWidget* owner) = 0;
};

// "メール文書の編集": the document of one record from one of the five patterns.
class MailDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // current is the pattern chosen last (0 to 4); it follows the choice in the pattern box.
    MailDialog(QWidget* parent, const std::string& home, const store::Record& record,
               MailPatterns patterns, int& current, MailPrograms& programs);

    QComboBox* patternBox() const { return m_patterns; }
    QLineEdit* documentName() const { return m_document; }
    QLineEdit* header() const { return m_header; }
    QLineEdit* footer() const { return m_footer; }
    QCheckBox* internetMail() const { return m_internet; }
    QCheckBox* startProgram() const { return m_start; }
    QPushButton* runButton() const { return m_run; }

  public slots:
    void run();
    void editPattern();

  private:
    void fillList();
    void showPattern();
    // The document, then the programs; false when it stopped early.
    bool create();

    std::string m_home;
    store::Record m_record;
    MailPatterns m_all;
    int& m_current;
    MailPrograms& m_programs;
    QComboBox* m_patterns;
    QLineEdit* m_document;
    QLineEdit* m_header;
    QLineEdit* m_footer;
    QCheckBox* m_internet;
    QCheckBox* m_start;
    QPushButton* m_run;
};

// "パターン編集 (No.%d)": edits a copy of pattern k and writes it on "保存(&W)".
class PatternDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PatternDialog(QWidget* parent, const std::string& home, int k, const MailPattern& pattern);
    const MailPattern& pattern() const { return m_pattern; }
    QLineEdit* edit(int number) const;
    QCheckBox* internetMail() const { return m_internet; }
    QCheckBox* startProgram() const { return m_start; }

  public slots:
    void save();

  private:
    std::string m_home;
    int m_k;
    MailPattern m_pattern;
    QCheckBox* m_internet;
    QCheckBox* m_start;
};

// "マクロの選択": inserts codes into a copy of a template, and on OK puts it back into target.
class CodePicker : public ui::SuiteDialog {
    Q_OBJECT
  public:
    CodePicker(QWidget* parent, const std::string& settingsFile, QLineEdit* target);
    QLineEdit* text() const { return m_text; }
    // The button that inserts a code ("$Y0"), or nullptr.
    QPushButton* codeButton(const QString& code) const;

  public slots:
    void insert(const QString& code);
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* m_target;
    QLineEdit* m_text;
    int m_insertAt = 0;
};

// The mail-document command on a record: the dialog over owner; false when nothing was made.
bool runMailDocument(QWidget* owner, const std::string& home, const store::Record& record,
                     int& current, MailPrograms& programs);

}  // namespace tebo::output
