// SPDX-License-Identifier: GPL-3.0-or-later
// A program's help: HTML topics keyed by context number, shown in one help window that opens
// on the contents, on a keyword search, or on the topic a dialog asks for. The program hands
// the window its pages.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QTextBrowser;

namespace tebo::ui {

struct HelpTopic {
    int context = 0;
    QString file;  // path of the page, a resource path for pages built into the program
    QString title;
    QStringList keywords;
};

// The pages of a program's help, the contents first.
struct HelpPages {
    std::vector<HelpTopic> topics;

    const HelpTopic* find(int context) const;
    // The topics whose title or a keyword contains the text (all of them for an empty text).
    std::vector<const HelpTopic*> search(const QString& text) const;
};

// The pages an index file lists, one topic a line: context number, page (beside the index),
// title, keywords separated by ",", separated by tabs; "#" starts a comment line. No topics
// when the index cannot be read.
HelpPages readHelpPages(const QString& indexFile);
// The pages built into the program: the index ":/help/topics.txt", read once.
const HelpPages& builtInHelpPages();

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // The pages stay the caller's and must outlive the window.
    explicit HelpWindow(const HelpPages& pages, QWidget* parent = nullptr);

    // Shows the topic of a context number; an unknown number shows the contents.
    void showTopic(int context);
    void showContents();
    // The keyword search; opens the chosen topic.
    void showSearch();

    int currentContext() const { return m_context; }
    QTextBrowser* browser() const { return m_browser; }

  private:
    void open(const HelpTopic& topic);

    const HelpPages& m_pages;
    QTextBrowser* m_browser;
    int m_context = 0;
};

}  // namespace tebo::ui
