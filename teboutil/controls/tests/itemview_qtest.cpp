// SPDX-License-Identifier: GPL-3.0-or-later
// The card item view: its mouse notification codes, the item command, and its placement in
// cells and quarter lines of the font.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "teboutil/controls/itemview.h"
#include "teboutil/sjis.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::controls;

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
    const QPointF pos(2, 2);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, button, modifiers);
    QApplication::sendEvent(widget, &event);
}

QFont cardFont(int pixels) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixels);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

class ItemViewTest : public QObject {
    Q_OBJECT

  private slots:
    void notificationCodes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int press = QEvent::MouseButtonPress;
        const int dbl = QEvent::MouseButtonDblClick;
        const int left = Qt::LeftButton;
        const int right = Qt::RightButton;
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int both = Qt::ShiftModifier | Qt::ControlModifier;
        QTest::newRow("left press") << press << left << none << 101;
        QTest::newRow("left press shift") << press << left << shift << 111;
        QTest::newRow("left press ctrl") << press << left << ctrl << 121;
        QTest::newRow("left press both") << press << left << both << 131;
        QTest::newRow("right press") << press << right << none << 102;
        QTest::newRow("right press shift") << press << right << shift << 112;
        QTest::newRow("right press ctrl") << press << right << ctrl << 122;
        QTest::newRow("right press both") << press << right << both << 132;
        QTest::newRow("left double") << dbl << left << none << 201;
        QTest::newRow("left double shift") << dbl << left << shift << 211;
        QTest::newRow("left double ctrl") << dbl << left << ctrl << 221;
        QTest::newRow("left double both") << dbl << left << both << 231;
        QTest::newRow("right double") << dbl << right << none << 202;
        QTest::newRow("right double shift") << dbl << right << shift << 212;
        QTest::newRow("right double ctrl") << dbl << right << ctrl << 222;
        QTest::newRow("right double both") << dbl << right << both << 232;
    }

    void notificationCodes() {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QWidget card;
        ItemView view(10007, &card);
        view.setLabel(tebo::sjis::lit("氏名"));
        view.setData(tebo::sjis::lit("山田"));
        QSignalSpy notified(&view, &ItemView::notified);
        QSignalSpy command(&view, &ItemView::command);
        sendMouse(&view, static_cast<QEvent::Type>(type), static_cast<Qt::MouseButton>(button),
                  Qt::KeyboardModifiers(modifiers));
        QCOMPARE(notified.count(), 1);
        QCOMPARE(notified.at(0).at(0).toInt(), 10007);
        QCOMPARE(notified.at(0).at(1).toInt(), code);
        QCOMPARE(command.count(), 0);
    }

    // A release, or a middle button, tells the parent nothing.
    void otherButtonsAreSilent() {
        ItemView view(10000);
        QSignalSpy notified(&view, &ItemView::notified);
        sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
        sendMouse(&view, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::NoModifier);
        QCOMPARE(notified.count(), 0);
    }

    void itemCommand_data() {
        QTest::addColumn<int>("itemCommand");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("posted");    // 0: none
        QTest::addColumn<int>("notified");  // 0: none
        QTest::addColumn<bool>("hand");
        QTest::newRow("command and data")
            << 3100 << QByteArray("03-1234-5678") << 0 << 3100 << 0 << true;
        QTest::newRow("command and data, shift")
            << 3100 << QByteArray("03-1234-5678") << int(Qt::ShiftModifier) << 3100 << 0 << true;
        QTest::newRow("command, empty data") << 3100 << QByteArray() << 0 << 0 << 201 << false;
        QTest::newRow("no command") << 0 << QByteArray("x") << 0 << 0 << 201 << false;
    }

    void itemCommand() {
        QFETCH(int, itemCommand);
        QFETCH(QByteArray, data);
        QFETCH(int, modifiers);
        QFETCH(int, posted);
        QFETCH(int, notified);
        QFETCH(bool, hand);
        ItemView view(10021);
        view.setData(data.toStdString());
        QCOMPARE(view.setItemCommand(itemCommand), 0);
        QCOMPARE(view.itemCommand(), itemCommand);
        QSignalSpy notifications(&view, &ItemView::notified);
        QSignalSpy commands(&view, &ItemView::command);
        sendMouse(&view, QEvent::MouseButtonDblClick, Qt::LeftButton,
                  Qt::KeyboardModifiers(modifiers));
        QCOMPARE(commands.count(), posted ? 1 : 0);
        if (posted) QCOMPARE(commands.at(0).at(0).toInt(), posted);
        QCOMPARE(notifications.count(), notified ? 1 : 0);
        if (notified) QCOMPARE(notifications.at(0).at(1).toInt(), notified);
        QCOMPARE(view.testAttribute(Qt::WA_SetCursor), hand);
        if (hand) QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
        // A press still notifies as usual.
        sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(notifications.last().at(1).toInt(), 101);
    }

    // Emptying the data of an item with a command gives the arrow back.
    void handCursorFollowsData() {
        QWidget card;
        ItemView view(10021, &card);
        view.setItemCommand(3100);
        view.setData("x");
        QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
        view.setData("");
        QVERIFY(!view.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    }

    void placement_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("label");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("X 10, label 6")
            << 6 << 4 << 10 << 7 << 20 << 1 << 6 << QRect(24, 28, 156, 18);
        QTest::newRow("no label") << 8 << 4 << 3 << 0 << 10 << 1 << 0 << QRect(24, 0, 80, 18);
        QTest::newRow("two lines") << 6 << 3 << 8 << 2 << 4 << 2 << 4 << QRect(24, 6, 48, 26);
        // A label longer than X puts the window left of the card's edge.
        QTest::newRow("label beyond X") << 6 << 4 << 2 << 1 << 4 << 1 << 4 << QRect(-12, 4, 48, 18);
    }

    void placement() {
        QFETCH(int, cell);
        QFETCH(int, quarter);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, lines);
        QFETCH(int, label);
        QFETCH(QRect, rect);
        QCOMPARE(itemPlacement({cell, quarter}, x, y, width, lines, label), rect);
    }

    // The cell and the quarter line of a card font, and the window placed in them.
    void metricsFromFont_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("quarter");
        QTest::newRow("16") << 16 << 8 << 4;
        QTest::newRow("12") << 12 << 6 << 3;
        QTest::newRow("14") << 14 << 7 << 3;
    }

    void metricsFromFont() {
        QFETCH(int, pixels);
        QFETCH(int, cell);
        QFETCH(int, quarter);
        const QFont font = cardFont(pixels);
        if (QFontInfo(font).family() != QLatin1String("IPAGothic"))
            QSKIP("IPAGothic is not installed");
        const QFontMetrics fm(font);
        const CellMetrics measured = CALCUNITSIZE(&font);
        // Half the advance and a quarter of the height of "□", rounded down.
        QCOMPARE(measured.cellWidth, fm.horizontalAdvance(QStringLiteral("□")) / 2);
        QCOMPARE(measured.quarterLine, fm.height() / 4);
        QCOMPARE(measured, (CellMetrics{cell, quarter}));

        QWidget card;
        ItemView view(10020, &card);
        view.setFont(font);
        view.setLabel(tebo::sjis::lit("住所　"));  // 6 bytes
        view.setPosition(10, 16);
        view.setSize(40, 1);
        QCOMPARE(view.metrics(), measured);
        QCOMPARE(view.geometry(), QRect(cell * 4, quarter * 16, cell * 46, quarter * 4 + 2));
    }

    // A new font measures again and moves the window; a label of another length keeps the
    // data at its column.
    void replacedOnFontAndLabel() {
        QFont small = cardFont(12);
        if (QFontInfo(small).family() != QLatin1String("IPAGothic"))
            QSKIP("IPAGothic is not installed");
        QWidget card;
        ItemView* view = ITVCREATE(&card, {.id = 10000,
                                           .font = cardFont(16),
                                           .x = 8,
                                           .y = 2,
                                           .widthCells = 24,
                                           .label = tebo::sjis::lit("氏名　")});
        QVERIFY(view->isVisibleTo(&card));
        QCOMPARE(view->geometry(), QRect(16, 8, 240, 18));
        view->setFont(small);
        QCOMPARE(view->geometry(), QRect(12, 6, 180, 14));
        view->setLabel("ab");
        QCOMPARE(view->geometry(), QRect(36, 6, 156, 14));
    }

    void creationAndSetters() {
        QWidget card;
        ItemViewSetup setup;
        setup.id = 10005;
        setup.background = QColor(1, 2, 3);
        setup.labelColor = QColor(4, 5, 6);
        setup.dataColor = QColor(7, 8, 9);
        setup.underline = true;
        setup.label = "L";
        ItemView* view = ITVCREATE(&card, setup);
        QCOMPARE(view->id(), 10005);
        QCOMPARE(view->backgroundColor(), QColor(1, 2, 3));
        QCOMPARE(view->labelColor(), QColor(4, 5, 6));
        QCOMPARE(view->dataColor(), QColor(7, 8, 9));
        QVERIFY(view->underline());
        QCOMPARE(view->setLabelColor(Qt::red), QColor(4, 5, 6));
        ITVSETCOLOR(*view, Qt::white, Qt::blue, Qt::green);
        QCOMPARE(view->backgroundColor(), QColor(Qt::white));
        QCOMPARE(view->labelColor(), QColor(Qt::blue));
        QCOMPARE(view->dataColor(), QColor(Qt::green));
        ITVSETTEXT(*view, "Label", "Data");
        QCOMPARE(view->label(), std::string("Label"));
        QCOMPARE(view->data(), std::string("Data"));
        view->setUnderline(false);
        QVERIFY(!view->underline());
    }

    // Over-long texts are cut at the limits, never inside a double-byte character.
    void longTextsAreCut() {
        ItemView view(10000);
        view.setLabel("a" + tebo::sjis::lit(QString(30, QChar(0x3042)).toStdString()));
        QCOMPARE(view.label().size(), size_t(47));
        view.setData(std::string(200, 'x'));
        QCOMPARE(view.data().size(), size_t(128));
    }
};

TEBO_QTEST(ItemViewTest)
#include "itemview_qtest.moc"
