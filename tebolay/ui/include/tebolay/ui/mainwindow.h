// SPDX-License-Identifier: GPL-3.0-or-later
// The layout editor's main window "ClassTEBOLAY": the menu, the empty control bar, the canvas
// and the message bar with its message, state and position fields.
#pragma once

#include <QMainWindow>

#include <map>
#include <string>

#include "tebolay/editor.h"

class QAction;

namespace tebo::controls {
class FlatText;
}

namespace tebo::lay {

class Canvas;

// The message bar "DLG_MSGBAR": the message field on the left, the state and position fields
// on the right, each a flat text field.
class MessageBar : public QWidget {
    Q_OBJECT
  public:
    MessageBar(const std::string& settingsFile, QWidget* parent);
    controls::FlatText* message() const { return m_message; }
    controls::FlatText* state() const { return m_state; }
    controls::FlatText* position() const { return m_position; }
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    controls::FlatText* m_message;
    controls::FlatText* m_state;
    controls::FlatText* m_position;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "ClassTEBOLAY")

  public:
    explicit MainWindow(const std::string& home);

    // Creates the canvas, which loads the layout, and applies the stored placement.
    LoadResult startUp();
    // True when the stored state asks for a maximised window.
    bool startsMaximized() const;

    // 101 and 108 here, the others on the canvas.
    void command(int number);

    Canvas* canvas() const { return m_canvas; }
    MessageBar* messageBar() const { return m_bar; }
    QAction* action(int number) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, int number, const QString& text, const QKeySequence& key);
    void restorePlacement();

    std::string m_home;
    Canvas* m_canvas = nullptr;
    MessageBar* m_bar = nullptr;
    std::map<int, QAction*> m_actions;
};

}  // namespace tebo::lay
