// SPDX-License-Identifier: GPL-3.0-or-later
// The logo "VantleTbwLogo": the suite's small mark in one of three sizes, chosen by the
// height of the control.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace tebo::controls {

class Logo : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleTbwLogo")

  public:
    // Style bits; without either the logo sits at the left edge.
    enum Style : int { kCentered = 0x1, kRight = 0x2 };
    // The bitmap numbers.
    enum : int { kNone = 0, kSmall = 111, kMedium = 112, kLarge = 113 };

    explicit Logo(QWidget* parent = nullptr, int style = 0);

    // The bitmap for a control of that height: 13 to 17 pixels kSmall, 18 to 26 kMedium,
    // above 26 kLarge, 12 or less kNone.
    static int bitmapForHeight(int height);
    // The image of a bitmap number (null for any other number). Its white is transparent.
    static QPixmap bitmap(int number);

    // The bitmap for the control's height now.
    int bitmapNumber() const { return bitmapForHeight(height()); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_style;
    // The bitmap drawn last, kept while the height keeps choosing it.
    int m_number = kNone;
    QPixmap m_pixmap;
};

}  // namespace tebo::controls
