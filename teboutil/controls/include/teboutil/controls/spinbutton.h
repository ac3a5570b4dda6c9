// SPDX-License-Identifier: GPL-3.0-or-later
// The spin button "VantleSPIN": an upward and a downward half that step a value in a range,
// with auto-repeat while the left button is held.
#pragma once

#include <QTimer>
#include <QWidget>

namespace tebo::controls {

class SpinButton : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "VantleSPIN")

  public:
    // Style bits.
    enum Style : int { kWrap = 0x1 };  // the value wraps around at the ends of the range
    // Notification codes.
    enum Code : int { kChanged = 1, kPressed = 4, kReleased = 5 };
    enum class Half { None, Upper, Lower };

    explicit SpinButton(QWidget* parent = nullptr, int style = 0);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Sets the value as it is (it is not kept inside the range), notifies kChanged and
    // returns the old value.
    int setValue(int value);
    int value() const { return m_value; }

    // The step is 1 at creation. Returns the old step.
    int setStep(int step);
    int step() const { return m_step; }

    // The number of the field the parent writes the value into; kept for the parent only.
    int setBuddy(int controlNumber);
    int buddy() const { return m_buddy; }

    bool wraps() const { return (m_style & kWrap) != 0; }
    Half pressedHalf() const { return m_pressed; }

    // One step from the value in the direction of the half, as a held button makes it:
    // multiplied by 2 with Shift and by 4 with Ctrl, stopping at the bound; at the bound a
    // wrapping spin jumps to the other bound and a plain one stays.
    int steppedValue(Half half, Qt::KeyboardModifiers modifiers) const;

    QSize sizeHint() const override;

  signals:
    void notified(int code);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    Half halfAt(const QPoint& pos) const;
    void repeatStep();

    int m_style;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    int m_step = 1;
    int m_buddy = 0;
    Half m_pressed = Half::None;
    QPoint m_pointer;
    Qt::KeyboardModifiers m_modifiers;
    QTimer m_repeat;
};

// Sets the value (notification kChanged), then the range, then notifies kChanged once more
// so the parent writes the value into the buddy field.
void SETSPINRANGEEX(SpinButton& spin, int value, int minimum, int maximum);
// Sets the range, the buddy, the step and the value, then notifies kChanged once more.
void SETSPINVALUEEX(SpinButton& spin, int value, int minimum, int maximum, int step, int buddy);

}  // namespace tebo::controls
