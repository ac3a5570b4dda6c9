// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help: HTML topics keyed by context number, shown in one help window that
// opens on the contents, on a keyword search, or on the topic a dialog asks for.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QTextBrowser;

namespace tebo::frame {

struct HelpTopic {
    int context = 0;
    QString file;  // resource path of the page
    QString title;
    QStringList keywords;
};

// The topics the program carries (from its help index), contents first.
const std::vector<HelpTopic>& helpTopics();
const HelpTopic* findHelpTopic(int context);
// The topics whose title or a keyword contains the text (all of them for an empty text).
std::vector<const HelpTopic*> searchHelpTopics(const QString& text);

class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the topic of a context number; an unknown number shows the contents.
    void showTopic(int context);
    void showContents();
    // The keyword search; opens the chosen topic.
    void showSearch();

    int currentContext() const { return m_context; }
    QTextBrowser* browser() const { return m_browser; }

  private:
    void open(const HelpTopic& topic);

    QTextBrowser* m_browser;
    int m_context = 0;
};

}  // namespace tebo::frame
