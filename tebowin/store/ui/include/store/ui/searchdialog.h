// SPDX-License-Identifier: GPL-3.0-or-later
// The search dialog "DLG_SEARCH" (command 108) and the reading step (commands 170 and 171).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/datacommands.h"
#include "store/search.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tebo::store {

// Help topic of the search dialog.
constexpr int kSearchHelpTopic = 10019;

struct SearchSetup {
    std::string home;  // the home directory: the settings file with the history and fonts
    std::string path;  // the file searched
    int count = 0;     // its record count
    // The category text of a mark in cp932: "%c.%-10.10s" with its comment for "A" to "J",
    // empty otherwise. Without it the rows show no category.
    std::function<std::string(char mark)> category;
};

class SearchRecordsDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    SearchRecordsDialog(QWidget* parent, const SearchSetup& setup, int current);

    // The record index chosen with "ｼﾞｬﾝﾌﾟ(&J)" (the starting index until then).
    int current() const { return m_current; }
    const std::vector<std::string>& history() const { return m_history; }

    QLineEdit* textEdit() const { return m_text; }
    QCheckBox* foldBox() const { return m_fold; }
    QListWidget* historyList() const { return m_historyList; }
    QListWidget* resultList() const { return m_results; }
    QLabel* status() const { return m_status; }
    QPushButton* takeButton() const { return m_take; }
    QPushButton* allButton() const { return m_all; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* jumpButton() const { return m_jump; }

    // Writes the history back as the dialog closes, however it closes.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void textChanged(const QString& text);
    void takeFromHistory();
    void runSearch(SearchRange range);
    void jump();
    void makeDefault(QPushButton* button);

    SearchSetup m_setup;
    int m_current;
    std::string m_searchString;  // cp932; keeps its value when the edit is emptied
    QString m_badChar;           // a character of the edit without a cp932 form, if any
    std::vector<std::string> m_history;
    std::vector<int> m_found;
    int m_savedInputMode = 0;

    QLineEdit* m_text;
    QCheckBox* m_fold;
    QListWidget* m_historyList;
    QPushButton* m_take;
    QPushButton* m_all;
    QPushButton* m_up;
    QPushButton* m_down;
    QLabel* m_status;
    QListWidget* m_results;
    QPushButton* m_jump;
};

// Command 108: the dialog on the file; current becomes the record jumped to. 1 when current
// changed, else 0 (the caller then redraws the card).
int SearchDialog(QWidget* owner, const SearchSetup& setup, int16_t& current);

// Commands 170 (direction +1) and 171 (-1): moves current to the nearest record whose reading
// begins differently. 1 when it moved; 0 with the exclamation beep when there is none, and 0
// without a sound when the file cannot be opened.
int ReadingStep(QWidget* owner, const std::string& path, int16_t& current, int direction);

// Gives handler the features of commands 108, 170 and 171 on whatever file and page it is
// called with; their dialogs open over the context's owner. category as in SearchSetup. The
// follow-up table asks for the redraw.
void setSearchFeatures(DataCommandHandler& handler, const std::string& home,
                       std::function<std::string(char mark)> category);

}  // namespace tebo::store
