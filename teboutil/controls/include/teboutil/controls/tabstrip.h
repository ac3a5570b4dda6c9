// SPDX-License-Identifier: GPL-3.0-or-later
// The tab strip "VantleTAGNOTE": a row of tabs above a page outline. The page's controls are
// the parent's own widgets; the strip keeps itself beneath them so they get the mouse.
#pragma once

#include <QCursor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tebo::controls {

class TabStrip : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleTAGNOTE")

  public:
    // Style bits.
    enum Style : int { kRaisedEdge = 0x1000 };  // a three-dimensional edge on page and tab
    // Notification codes.
    enum Code : int { kChanged = 1, kChanging = 2 };
    // Results of the selection calls.
    enum : int { kRefused = -2, kBadDirection = -1 };
    // Directions for step().
    enum : int { kNext = 100, kPrevious = 101 };

    // labels: each label ended by "|", as " 現住所 | 勤務先 |".
    explicit TabStrip(const QString& labels = {}, QWidget* parent = nullptr, int style = 0);

    // Sets the labels and measures again; the current tab becomes the first.
    void setLabels(const QString& labels);
    QString labels() const { return m_text; }

    int count() const { return static_cast<int>(m_labels.size()); }
    int current() const { return m_current; }
    // Makes tab current: kRefused when it is current already or not a tab; otherwise
    // notifies kChanging, changes, repaints, notifies kChanged and returns the previous tab.
    int select(int tab);
    int next();               // after the last: the first
    int previous();           // before the first: the last
    int step(int direction);  // kNext or kPrevious; anything else gives kBadDirection

    // The cursor over the tabs (none at first). Sets it when given; returns the old one.
    std::optional<QCursor> setTabCursor(const std::optional<QCursor>& cursor);
    std::optional<QCursor> tabCursor() const { return m_cursor; }

    int tabWidth() const { return m_tabWidth; }
    int stripHeight() const { return m_stripHeight; }
    // In the strip's own coordinates: the area below the strip, and the tabs themselves.
    QRect pageRect() const;
    QRect tagsRect() const;

    QSize sizeHint() const override;

  signals:
    void notified(int code);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void measure();
    void updateStrip();

    int m_style;
    QString m_text;
    QStringList m_labels;
    int m_current = 0;
    int m_tabWidth = 0;
    int m_stripHeight = 0;
    std::optional<QCursor> m_cursor;
};

// The same rectangles in the coordinates of the strip's parent, for placing page controls.
QRect TAGNOTEGETPAGERECT(const TabStrip& strip);
QRect TAGNOTEGETTAGSRECT(const TabStrip& strip);

}  // namespace tebo::controls
