// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse menu shown at the pointer: the lines of a menu kind (frame/mousemenu.h) in
// columns, each item chosen by a click or its letter. A window shows it for command 196 and
// opens its settings "DLG_RBMSET" for command 105, with these two calls.
#pragma once

#include <QEventLoop>
#include <QPoint>
#include <QWidget>

#include <string>
#include <vector>

#include "frame/mousemenu.h"

namespace tebo::frame {

class MouseMenuPopup : public QWidget {
    Q_OBJECT
  public:
    MouseMenuPopup(std::vector<MenuLine> lines, QWidget* parent = nullptr);

    // Shows the menu with its top-left corner at pos (kept on the screen) and returns the
    // chosen command, 0 when the menu was closed without a choice.
    int exec(const QPoint& pos);

    const std::vector<MenuLine>& lines() const { return m_lines; }
    // The rectangle of line i in the popup.
    QRect lineRect(size_t i) const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void layOut();
    int lineAt(const QPoint& pos) const;
    void choose(size_t i);
    void moveCurrent(int step);
    // Left (-1) or right (1): to the nearest entry of the next column that way.
    void moveColumn(int direction);

    std::vector<MenuLine> m_lines;
    std::vector<QRect> m_rects;
    QSize m_size;
    int m_current = -1;
    int m_chosen = 0;
    QEventLoop* m_loop = nullptr;
};

// Command 196: the mouse menu of a menu kind at the pointer; the chosen command, or 0.
int showMouseMenu(QWidget* owner, const std::string& home, int menuKind);
// Command 105: the settings of a menu kind; true when they were saved with "即表示" on, so
// the owner shows the menu next.
bool openMouseMenuSettings(QWidget* owner, const std::string& home, int menuKind);

}  // namespace tebo::frame
