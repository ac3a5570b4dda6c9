// SPDX-License-Identifier: GPL-3.0-or-later
// The edit field "VantleEDIT": a one-line edit drawn as a sunken box, where Ctrl+Up and
// Ctrl+Down tell the parent instead of moving the caret.
#pragma once

#include <QLineEdit>

namespace tebo::controls {

class ArrowEdit : public QLineEdit {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleEDIT")

  public:
    // Notification codes.
    enum Code : int { kCtrlUp = 0, kCtrlDown = 1 };

    explicit ArrowEdit(QWidget* parent = nullptr);

  signals:
    void notified(int code);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tebo::controls
