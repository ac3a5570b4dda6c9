// SPDX-License-Identifier: GPL-3.0-or-later
// The flat text field, the arrow edit, the logo and the transparent-bitmap helper.
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "teboutil/controls/arrowedit.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/controls/logo.h"
#include "teboutil/controls/transparent.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::controls;

class SimpleControlsTest : public QObject {
    Q_OBJECT

  private slots:
    void flatTextMouse_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("left down") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << 2;
        QTest::newRow("left up") << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << 3;
        QTest::newRow("left double")
            << int(QEvent::MouseButtonDblClick) << int(Qt::LeftButton) << 1;
        QTest::newRow("right down") << int(QEvent::MouseButtonPress) << int(Qt::RightButton) << 5;
        QTest::newRow("right up") << int(QEvent::MouseButtonRelease) << int(Qt::RightButton) << 6;
        QTest::newRow("right double")
            << int(QEvent::MouseButtonDblClick) << int(Qt::RightButton) << 4;
    }

    void flatTextMouse() {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(int, code);
        FlatText field;
        QSignalSpy spy(&field, &FlatText::notified);
        const auto b = static_cast<Qt::MouseButton>(button);
        const QPointF pos(1, 1);
        QMouseEvent event(static_cast<QEvent::Type>(type), pos, field.mapToGlobal(pos), b,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
        QApplication::sendEvent(&field, &event);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), code);
    }

    void flatTextState() {
        FlatText field(nullptr, FlatText::kRight | FlatText::kSunken);
        QCOMPARE(field.setUserValue(0xFFFFFFFFu), 0u);
        QCOMPARE(field.setUserValue(7), 0xFFFFFFFFu);
        QCOMPARE(field.userValue(), 7u);
        field.setText(QStringLiteral("メモ"));
        QCOMPARE(field.text(), QStringLiteral("メモ"));
    }

    void arrowEdit() {
        ArrowEdit edit;
        edit.setText(QStringLiteral("123"));
        edit.setCursorPosition(1);
        QSignalSpy spy(&edit, &ArrowEdit::notified);
        QTest::keyClick(&edit, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), int(ArrowEdit::kCtrlUp));
        QCOMPARE(spy.at(1).at(0).toInt(), int(ArrowEdit::kCtrlDown));
        // Ctrl+Right is still the edit's own.
        QCOMPARE(edit.cursorPosition(), 3);
        QCOMPARE(edit.text(), QStringLiteral("123"));
    }

    void logoBitmapByHeight_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bitmap");
        QTest::newRow("12") << 12 << 0;
        QTest::newRow("13") << 13 << 111;
        QTest::newRow("17") << 17 << 111;
        QTest::newRow("18") << 18 << 112;
        QTest::newRow("26") << 26 << 112;
        QTest::newRow("27") << 27 << 113;
    }

    void logoBitmapByHeight() {
        QFETCH(int, height);
        QFETCH(int, bitmap);
        QCOMPARE(Logo::bitmapForHeight(height), bitmap);
        Logo logo;
        logo.resize(200, height);
        QCOMPARE(logo.bitmapNumber(), bitmap);
        // Every bitmap fits the smallest control that shows it.
        if (bitmap) QVERIFY(Logo::bitmap(bitmap).height() <= height);
    }

    // Pixels of the key colour leave the destination, all others replace it.
    void transparentBitmap() {
        QImage source(3, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(255, 255, 255));
        source.setPixel(1, 0, qRgb(200, 0, 0));
        source.setPixel(2, 0, qRgb(254, 255, 255));
        const QPixmap pixmap = QPixmap::fromImage(source);
        QImage target(5, 3, QImage::Format_RGB32);
        target.fill(qRgb(0, 0, 255));
        {
            QPainter p(&target);
            DRAWTRANSPARENTBITMAP(p, pixmap, 1, 1, Qt::white);
        }
        QCOMPARE(target.pixel(1, 1), qRgb(0, 0, 255));
        QCOMPARE(target.pixel(2, 1), qRgb(200, 0, 0));
        QCOMPARE(target.pixel(3, 1), qRgb(254, 255, 255));
        QCOMPARE(target.pixel(0, 1), qRgb(0, 0, 255));
        QCOMPARE(target.pixel(2, 0), qRgb(0, 0, 255));
        // The bitmap itself is unchanged.
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_RGB32), source);
    }
};

TEBO_QTEST(SimpleControlsTest)
#include "simplecontrols_qtest.moc"
