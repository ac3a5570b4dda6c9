// SPDX-License-Identifier: GPL-3.0-or-later
// "DLG_VIMEMO": the memo of one address record.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>

#include "card/memo.h"
#include "card/ui/environment.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/ui/dialog.h"

namespace tebo::card {

class MemoDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    MemoDialog(QWidget* parent, const CardEnvironment& env, MemoEdit& memo);

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* eraseButton() const { return m_erase; }
    QPushButton* importButton() const { return m_import; }
    controls::FlatText* kindField() const { return m_kind; }
    controls::FlatText* changeField() const { return m_change; }

    bool changed() const { return m_changed; }
    // The text to save, cp932; set when the dialog closed.
    const std::string& text() const { return m_final; }

  public slots:
    void importFromClipboard();
    void erase();
    // "終了(&Q)" and Escape.
    void finish();
    void reject() override { finish(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void compare();

    MemoEdit& m_memo;
    QPlainTextEdit* m_text;
    QPushButton *m_erase, *m_import, *m_close, *m_help;
    controls::FlatText *m_kind, *m_change, *m_message;
    QString m_lastText;  // the last text within 500 bytes
    bool m_changed = false;
    std::string m_final;
};

// Command 189: the memo of record index. Returns 1 when the memo file and the record were
// written, 0 otherwise (nothing is written when nothing was changed).
int EditMemo(QWidget* owner, const CardEnvironment& env, const std::string& dataPath, int index);

}  // namespace tebo::card
