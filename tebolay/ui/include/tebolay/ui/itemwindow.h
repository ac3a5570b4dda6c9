// SPDX-License-Identifier: GPL-3.0-or-later
// The layout editor's item window "VantleITCNTL": one layout item on the canvas, showing its
// text in the card font, dragged anywhere to move it and, when resizable, at its right edge
// to change its width between two limits. It tells its parent what happened by codes.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <string>
#include <utility>

namespace tebo::lay {

class ItemWindow : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleITCNTL")

  public:
    // Style bits.
    enum Style : int { kResizable = 0x1 };
    // Notification codes; presses add 10 with Shift, 20 with Ctrl, 30 with both.
    enum Code : int {
        kMovedOrResized = 1,
        kLeftDown = 2,
        kLeftDoubleClick = 3,
        kRightDown = 4,
        kRightDoubleClick = 5,
        kSelectedChanged = 6,
        kUsedChanged = 7,
        kShown = 10,
        kHidden = 11,
    };
    // The frame of a resizable item, and the strip at its right edge that resizes it.
    static constexpr int kFrameWidth = 2;

    // id is the control number: the item number.
    ItemWindow(int id, QWidget* parent, int style);

    int id() const { return m_id; }
    bool resizable() const { return (m_style & kResizable) != 0; }

    // 0 or 1; any other value changes nothing and answers -1 (selected) or -2 (used).
    int setSelected(int flag);
    int selected() const { return m_selected ? 1 : 0; }
    int setUsed(int flag);
    int used() const { return m_used ? 1 : 0; }

    // Each returns the old pair.
    std::pair<int, int> setWidthLimits(int narrowest, int widest);
    std::pair<int, int> widthLimits() const { return {m_narrowest, m_widest}; }
    std::pair<int, int> setHeightLimits(int lowest, int highest);
    std::pair<int, int> heightLimits() const { return {m_lowest, m_highest}; }

    // The text (cp932) drawn on one line.
    void setText(const std::string& cp932);
    QString text() const { return m_text; }

    // What a press at pos (in the window) starts: a resize for the right-edge strip of a
    // resizable item, else a move.
    bool inResizeStrip(const QPoint& pos) const;

  signals:
    void notified(int id, int code);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    enum class Drag { None, Move, Resize };
    void notify(int code) { emit notified(m_id, code); }

    int m_id;
    int m_style;
    bool m_selected = false;
    bool m_used = true;
    int m_narrowest = 0, m_widest = QWIDGETSIZE_MAX;
    int m_lowest = 0, m_highest = QWIDGETSIZE_MAX;
    QString m_text;
    Drag m_drag = Drag::None;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

}  // namespace tebo::lay
