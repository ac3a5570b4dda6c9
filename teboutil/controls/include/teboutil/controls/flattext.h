// SPDX-License-Identifier: GPL-3.0-or-later
// The flat text field "VantleMSGBOX": one line of text on the button face, optionally with a
// sunken or raised edge, holding a 32-bit user value and telling its parent of mouse presses.
#pragma once

#include <QWidget>

#include <cstdint>

namespace tebo::controls {

class FlatText : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleMSGBOX")

  public:
    // Style bits.
    enum Style : int {
        kCentered = 0x1,
        kRight = 0x2,  // wins over kCentered
        kSunken = 0x10,
        kRaised = 0x20,
    };
    // Notification codes.
    enum Code : int {
        kLeftDoubleClick = 1,
        kLeftDown = 2,
        kLeftUp = 3,
        kRightDoubleClick = 4,
        kRightDown = 5,
        kRightUp = 6,
    };

    explicit FlatText(QWidget* parent = nullptr, int style = 0);

    // Sets the text and repaints the inside at once.
    void setText(const QString& text);
    QString text() const { return m_text; }
    // The width that shows text whole, frame and insets included.
    int widthFor(const QString& text) const;

    int style() const { return m_style; }

    // Returns the old value.
    uint32_t setUserValue(uint32_t value);
    uint32_t userValue() const { return m_userValue; }

    QSize sizeHint() const override;

  signals:
    void notified(int code);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int m_style;
    QString m_text;
    uint32_t m_userValue = 0;
};

}  // namespace tebo::controls
