// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOCLIP's main window "TEBOCLIP:Class": the data sheet (the main program's card view) with
// the record on the clipboard, or "データが入っていません。" while there is none, and the
// menu "ファイル(&F)" to save that record, clear the clipboard, see the version and end.
#pragma once

#include <QMainWindow>

#include <map>
#include <string>

#include "base/categories.h"
#include "card/layout.h"

class QAction;

namespace tebo::card {
class CardView;
}

namespace tebo::clip {

// The window's menu commands.
namespace command {
inline constexpr int kSave = 100;
inline constexpr int kExit = 101;
inline constexpr int kVersion = 102;
inline constexpr int kClear = 103;
}  // namespace command

struct ViewerOptions {
    std::string home;     // the main program's home directory
    QString serviceName;  // where to ask the running main program for its card's size
};

class ViewerWindow : public QMainWindow {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "TEBOCLIP:Class")

  public:
    // layout: the items of the layout file, read before the window is made.
    ViewerWindow(ViewerOptions options, const card::LayoutMemory& layout,
                 QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Runs a menu command as the menu does.
    void runCommand(int command);
    // Enables the menu items as the menu does when it opens.
    void prepareMenu();
    QAction* menuAction(int command) const;

    // The data sheet; hidden while the clipboard holds no record.
    card::CardView* sheet() const { return m_sheet; }
    // The window title, also the caption of the start-up refusal, and the empty state's text.
    static QString title();
    static QString emptyText();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void followClipboard();
    void placeAtStart();
    void save();
    void clear();

    ViewerOptions m_options;
    card::LayoutMemory m_layout;
    base::CategoryComments m_comments;
    card::CardView* m_sheet = nullptr;
    std::map<int, QAction*> m_actions;
    int m_filterIndex = 1;
};

}  // namespace tebo::clip
