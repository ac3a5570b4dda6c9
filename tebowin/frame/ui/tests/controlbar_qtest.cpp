// SPDX-License-Identifier: GPL-3.0-or-later
// The control bar's status fields: the message field's 30-second clearing and the date and
// time on a right press.
#include <QTimer>
#include <QtTest>

#include "frame/ui/controlbar.h"
#include "teboutil/clock.h"
#include "teboutil/controls/flattext.h"
#include "testsupport/ui/qtest.h"

using namespace tebo;

class ControlBarTest : public QObject {
    Q_OBJECT

  private slots:
    void messageFieldIsClearedByItsTimer() {
        frame::ControlBar bar(QFont{});
        auto* timer = bar.findChild<QTimer*>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 30 * 1000);
        bar.setMessage("新しいデータを登録します。");
        bar.setPageText("Page:3/12");
        bar.setMemoText("メモ");
        timer->setInterval(5);  // the same timer, sooner
        QTRY_COMPARE(bar.message(), QString());
        // Only the message field is cleared.
        QCOMPARE(bar.pageText(), QString("Page:3/12"));
        QCOMPARE(bar.memoText(), QString("メモ"));
    }

    void rightPressOnAFieldShowsTheDateAndTime() {
        setFixedClock(ClockReading{2026, 3, 4, 9, 5, 0, 0});
        frame::ControlBar bar(QFont{});
        bar.resize(600, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mousePress(bar.field(frame::ControlBar::kPageField), Qt::RightButton);
        QCOMPARE(bar.message(), QString::fromUtf8("2026年 3月 4日   9時 5分"));
        setFixedClock(std::nullopt);
    }

    void fieldsSitOnOneRowAndTheMessageFieldReachesTheRight() {
        frame::ControlBar bar(QFont{});
        bar.resize(800, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QRect page = bar.field(frame::ControlBar::kPageField)->geometry();
        const QRect memo = bar.field(frame::ControlBar::kMemoField)->geometry();
        const QRect message = bar.field(frame::ControlBar::kMessageField)->geometry();
        QCOMPARE(memo.top(), page.top());
        QCOMPARE(message.top(), page.top());
        QVERIFY(page.right() < memo.left() && memo.right() < message.left());
        QVERIFY(message.right() < 800 && message.right() > 780);
        QVERIFY(page.bottom() < bar.height());
    }

    // Each field holds its longest text whole in any dialog font: the page of the last of
    // 32767 records, the memo mark, and at the bar's own width the date and time.
    void everyFieldIsWideEnoughForItsLongestText() {
        for (const int pixels : {9, 12, 16, 24, 32}) {
            QFont font(QStringLiteral("IPAGothic"));
            font.setPixelSize(pixels);
            frame::ControlBar bar(font);
            bar.resize(bar.sizeHint());
            bar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bar));
            const auto* page = bar.field(frame::ControlBar::kPageField);
            const auto* memo = bar.field(frame::ControlBar::kMemoField);
            const auto* message = bar.field(frame::ControlBar::kMessageField);
            QVERIFY2(page->width() >= page->widthFor("Page:32767/32767"),
                     qPrintable(QString::number(pixels)));
            QVERIFY(memo->width() >= memo->widthFor("メモ"));
            QVERIFY(page->geometry().right() < memo->geometry().left());
            QVERIFY(memo->geometry().right() < message->geometry().left());
            QVERIFY(message->width() >= message->widthFor("2026年12月31日  23時59分"));
        }
    }
};

TEBO_QTEST(ControlBarTest)
#include "controlbar_qtest.moc"
