// SPDX-License-Identifier: GPL-3.0-or-later
// The tab strip: its tabs, the current tab and the notifications around a change, keys,
// mouse and rectangles.
#include <QSignalSpy>
#include <QtTest>

#include "teboutil/controls/tabstrip.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::controls;

class TabStripTest : public QObject {
    Q_OBJECT

  private slots:
    void countsLabels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << QStringLiteral(" あ | か | さ |") << 3;
        QTest::newRow("two") << QStringLiteral(" 現住所 | 勤務先 |") << 2;
        QTest::newRow("text after the last bar") << QStringLiteral("a|b") << 1;
        QTest::newRow("none") << QString() << 0;
    }

    void countsLabels() {
        QFETCH(QString, text);
        QFETCH(int, count);
        TabStrip strip(text);
        QCOMPARE(strip.count(), count);
        QCOMPARE(strip.current(), 0);
    }

    // kChanging comes while the old tab is still current, kChanged after the change.
    void selectNotifiesAroundTheChange() {
        TabStrip strip(QStringLiteral(" あ | か | さ |"));
        QList<QPair<int, int>> seen;  // code, current tab at that moment
        connect(&strip, &TabStrip::notified, &strip, [&](int code) {
            seen.append({code, strip.current()});
        });
        QCOMPARE(strip.select(2), 0);
        QCOMPARE(strip.current(), 2);
        QCOMPARE(seen, (QList<QPair<int, int>>{{2, 0}, {1, 2}}));
        seen.clear();
        QCOMPARE(strip.select(2), int(TabStrip::kRefused));
        QCOMPARE(strip.select(3), int(TabStrip::kRefused));
        QCOMPARE(strip.select(-1), int(TabStrip::kRefused));
        QVERIFY(seen.isEmpty());
        QCOMPARE(strip.current(), 2);
    }

    void nextAndPrevious() {
        TabStrip strip(QStringLiteral(" あ | か | さ |"));
        QCOMPARE(strip.previous(), 0);  // before the first: the last
        QCOMPARE(strip.current(), 2);
        QCOMPARE(strip.next(), 2);  // after the last: the first
        QCOMPARE(strip.current(), 0);
        QCOMPARE(strip.step(TabStrip::kNext), 0);
        QCOMPARE(strip.current(), 1);
        QCOMPARE(strip.step(TabStrip::kPrevious), 1);
        QCOMPARE(strip.current(), 0);
        QCOMPARE(strip.step(102), int(TabStrip::kBadDirection));
        QCOMPARE(strip.current(), 0);
        TabStrip single(QStringLiteral("one|"));
        QCOMPARE(single.next(), int(TabStrip::kRefused));
    }

    void keys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("notifications");
        QTest::newRow("End on the last does nothing") << 2 << int(Qt::Key_End) << 2 << 0;
        QTest::newRow("End") << 0 << int(Qt::Key_End) << 2 << 2;
        QTest::newRow("Home on the first does nothing") << 0 << int(Qt::Key_Home) << 0 << 0;
        QTest::newRow("Home") << 2 << int(Qt::Key_Home) << 0 << 2;
        QTest::newRow("Right on the last: the first") << 2 << int(Qt::Key_Right) << 0 << 2;
        QTest::newRow("Down") << 0 << int(Qt::Key_Down) << 1 << 2;
        QTest::newRow("Space") << 1 << int(Qt::Key_Space) << 2 << 2;
        QTest::newRow("Scroll Lock") << 1 << int(Qt::Key_ScrollLock) << 2 << 2;
        QTest::newRow("Left on the first: the last") << 0 << int(Qt::Key_Left) << 2 << 2;
        QTest::newRow("Up") << 2 << int(Qt::Key_Up) << 1 << 2;
        QTest::newRow("other keys") << 1 << int(Qt::Key_A) << 1 << 0;
    }

    void keys() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, current);
        QFETCH(int, notifications);
        TabStrip strip(QStringLiteral(" あ | か | さ |"));
        strip.select(start);
        QSignalSpy spy(&strip, &TabStrip::notified);
        QTest::keyClick(&strip, Qt::Key(key));
        QCOMPARE(strip.current(), current);
        QCOMPARE(spy.count(), notifications);
    }

    void rectanglesAndMouse() {
        QWidget dialog;
        TabStrip strip(QStringLiteral(" あ | か | さ |"), &dialog);
        strip.setGeometry(10, 20, 300, 150);
        const int tw = strip.tabWidth();
        const int sh = strip.stripHeight();
        const QFontMetrics fm(strip.font());
        QCOMPARE(tw, fm.horizontalAdvance(QStringLiteral(" あ ")) + 6);
        QCOMPARE(sh, fm.height() + 6);
        QCOMPARE(strip.tagsRect(), QRect(0, 0, 3 * tw, sh));
        QCOMPARE(strip.pageRect(), QRect(0, sh, 300, 150 - sh));
        QCOMPARE(TAGNOTEGETTAGSRECT(strip), QRect(10, 20, 3 * tw, sh));
        QCOMPARE(TAGNOTEGETPAGERECT(strip), QRect(10, 20 + sh, 300, 150 - sh));

        QSignalSpy spy(&strip, &TabStrip::notified);
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(2 * tw + 1, 3));
        QCOMPARE(strip.current(), 2);
        QCOMPARE(spy.count(), 2);
        // Beyond the last tab, and on the page, a press selects nothing.
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(3 * tw + 2, 3));
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, sh + 10));
        QCOMPARE(strip.current(), 2);
        QCOMPARE(spy.count(), 2);
    }

    // The page's controls lie above the strip, so they get the mouse.
    void pageControlsStayAbove() {
        QWidget dialog;
        QWidget before(&dialog);
        TabStrip strip(QStringLiteral(" あ | か |"), &dialog);
        strip.setGeometry(0, 0, 200, 100);
        before.setGeometry(20, 50, 40, 20);
        QWidget after(&dialog);
        after.setGeometry(80, 50, 40, 20);
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.childAt(30, 60), &before);
        QCOMPARE(dialog.childAt(90, 60), &after);
        QCOMPARE(dialog.childAt(150, 60), &strip);
    }

    void cursor() {
        TabStrip strip(QStringLiteral("a|"));
        QVERIFY(!strip.tabCursor());
        QVERIFY(!strip.setTabCursor(QCursor(Qt::PointingHandCursor)));
        // No cursor given: the old one stays.
        const std::optional<QCursor> old = strip.setTabCursor(std::nullopt);
        QVERIFY(old);
        QCOMPARE(old->shape(), Qt::PointingHandCursor);
        QCOMPARE(strip.tabCursor()->shape(), Qt::PointingHandCursor);
    }
};

TEBO_QTEST(TabStripTest)
#include "tabstrip_qtest.moc"
