// SPDX-License-Identifier: GPL-3.0-or-later
// The spin button: stepping with its bounds and keys, the mouse, and the set-up calls.
#include <QSignalSpy>
#include <QtTest>

#include "teboutil/controls/spinbutton.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::controls;
using Half = SpinButton::Half;

Q_DECLARE_METATYPE(SpinButton::Half)

namespace {
QList<int> codes(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& call : spy) out << call.at(0).toInt();
    return out;
}
}  // namespace

class SpinButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void stepping_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("step");
        QTest::addColumn<SpinButton::Half>("half");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int wrap = SpinButton::kWrap;
        // Range 0 to 255 throughout.
        QTest::newRow("up") << 0 << 10 << 1 << Half::Upper << none << 11;
        QTest::newRow("down") << 0 << 10 << 1 << Half::Lower << none << 9;
        QTest::newRow("shift doubles") << 0 << 10 << 3 << Half::Upper << shift << 16;
        QTest::newRow("ctrl quadruples") << 0 << 20 << 3 << Half::Lower << ctrl << 8;
        QTest::newRow("both") << 0 << 10 << 1 << Half::Upper << (shift | ctrl) << 18;
        QTest::newRow("stops at the maximum") << 0 << 254 << 1 << Half::Upper << ctrl << 255;
        QTest::newRow("stops at the minimum") << 0 << 2 << 2 << Half::Lower << none << 0;
        QTest::newRow("plain stays at the maximum") << 0 << 255 << 1 << Half::Upper << none << 255;
        QTest::newRow("plain stays at the minimum") << 0 << 0 << 1 << Half::Lower << none << 0;
        QTest::newRow("wraps to the minimum") << wrap << 255 << 1 << Half::Upper << none << 0;
        QTest::newRow("wraps to the maximum") << wrap << 0 << 1 << Half::Lower << none << 255;
        QTest::newRow("wrap stops at the bound first")
            << wrap << 254 << 4 << Half::Upper << none << 255;
        // A value set outside the range comes back at the next step.
        QTest::newRow("above the range, down") << 0 << 300 << 1 << Half::Lower << none << 299;
        QTest::newRow("above the range, up") << 0 << 300 << 1 << Half::Upper << none << 300;
    }

    void stepping() {
        QFETCH(int, style);
        QFETCH(int, value);
        QFETCH(int, step);
        QFETCH(SpinButton::Half, half);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        SpinButton spin(nullptr, style);
        spin.setRange(0, 255);
        spin.setValue(value);
        spin.setStep(step);
        QCOMPARE(spin.steppedValue(half, Qt::KeyboardModifiers(modifiers)), result);
    }

    void setters() {
        SpinButton spin;
        QCOMPARE(spin.step(), 1);
        QSignalSpy spy(&spin, &SpinButton::notified);
        spin.setRange(0, 10);
        QCOMPARE(spin.setValue(50), 0);  // not kept in the range
        QCOMPARE(spin.value(), 50);
        QCOMPARE(spin.setValue(50), 50);
        QCOMPARE(codes(spy), (QList<int>{1, 1}));
        QCOMPARE(spin.setStep(2), 1);
        QCOMPARE(spin.setBuddy(1004), 0);
        QCOMPARE(spin.buddy(), 1004);
    }

    // Range 0 to 255 at 254: a press on the upper half with Ctrl held gives 255, not 258.
    void pressUpperWithCtrl() {
        SpinButton spin;
        spin.resize(14, 24);
        SETSPINVALUEEX(spin, 254, 0, 255, 1, 0);
        QSignalSpy spy(&spin, &SpinButton::notified);
        QTest::mousePress(&spin, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 3));
        QCOMPARE(spin.value(), 255);
        QCOMPARE(spin.pressedHalf(), Half::Upper);
        QCOMPARE(codes(spy), (QList<int>{SpinButton::kPressed, SpinButton::kChanged}));
        QTest::mouseRelease(&spin, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 3));
        QCOMPARE(codes(spy).last(), int(SpinButton::kReleased));
        QCOMPARE(spin.pressedHalf(), Half::None);
    }

    // Held on the lower half, the value keeps going down every 150 ms until the bound.
    void holdRepeats() {
        SpinButton spin;
        spin.resize(14, 24);
        SETSPINVALUEEX(spin, 3, 0, 10, 1, 0);
        QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, QPoint(7, 20));
        QCOMPARE(spin.value(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(spin.value(), 0, 2000);
        QTest::qWait(400);
        QCOMPARE(spin.value(), 0);
        // Released, it steps no more.
        QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, QPoint(7, 20));
        spin.setValue(5);
        QTest::qWait(400);
        QCOMPARE(spin.value(), 5);
    }

    // A right click on the lower half sets the minimum at once; on the upper the maximum.
    void rightClickSetsBound_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("lower") << 20 << 5 << QList<int>{4, 1, 5};
        QTest::newRow("upper") << 3 << 48 << QList<int>{4, 1, 5};
    }

    void rightClickSetsBound() {
        QFETCH(int, y);
        QFETCH(int, value);
        QFETCH(QList<int>, codes);
        SpinButton spin;
        spin.resize(14, 24);
        SETSPINVALUEEX(spin, 16, 5, 48, 2, 0);
        QSignalSpy spy(&spin, &SpinButton::notified);
        QTest::mousePress(&spin, Qt::RightButton, Qt::NoModifier, QPoint(7, y));
        QCOMPARE(spin.value(), value);
        QCOMPARE(::codes(spy), codes);
        // Already at the bound: no change is notified.
        spy.clear();
        QTest::mousePress(&spin, Qt::RightButton, Qt::NoModifier, QPoint(7, y));
        QCOMPARE(::codes(spy), (QList<int>{4, 5}));
    }

    void setUpCalls() {
        SpinButton spin;
        QList<int> seen;  // the value at each notification
        connect(&spin, &SpinButton::notified, &spin, [&] { seen << spin.value(); });
        SETSPINVALUEEX(spin, 16, 0, 48, 2, 1027);
        QCOMPARE(spin.minimum(), 0);
        QCOMPARE(spin.maximum(), 48);
        QCOMPARE(spin.step(), 2);
        QCOMPARE(spin.buddy(), 1027);
        QCOMPARE(seen, (QList<int>{16, 16}));
        seen.clear();
        SETSPINRANGEEX(spin, 200, 0, 255);
        QCOMPARE(spin.value(), 200);
        QCOMPARE(spin.maximum(), 255);
        QCOMPARE(seen, (QList<int>{200, 200}));
    }
};

TEBO_QTEST(SpinButtonTest)
#include "spinbutton_qtest.moc"
