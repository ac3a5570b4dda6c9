// SPDX-License-Identifier: GPL-3.0-or-later
// The list and combo wrappers: a selection made by the program is announced once, also when
// nothing changed and for -1; -1 as index means the current selection.
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "teboutil/ui/fonts.h"
#include "teboutil/ui/lists.h"
#include "testsupport/ui/qtest.h"

using tebo::ui::ComboBox;
using tebo::ui::ListBox;

class ListsTest : public QObject {
    Q_OBJECT
  private slots:
    void setCurSelAlwaysAnnounces() {
        QListWidget widget;
        ListBox list(&widget);
        QSignalSpy spy(&list, &ListBox::selectionChange);
        for (const char* t : {"あ", "か", "さ"}) DIALOGLB_ADDSTRING(list, QString(t));
        QCOMPARE(spy.count(), 0);  // filling is not a selection

        QCOMPARE(DIALOGLB_SETCURSEL(list, 1), 1);
        QCOMPARE(spy.count(), 1);  // once, though the list itself changed too
        QCOMPARE(DIALOGLB_GETCURSEL(list), 1);
        QCOMPARE(DIALOGLB_SETCURSEL(list, 1), 1);
        QCOMPARE(spy.count(), 2);  // already selected
        QCOMPARE(DIALOGLB_SETCURSEL(list, -1), -1);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(DIALOGLB_GETCURSEL(list), -1);
        QCOMPARE(DIALOGLB_SETCURSEL(list, 7), -1);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(DIALOGLB_GETCURSEL(list), -1);

        QCOMPARE(DIALOGLB_SETCARETINDEX(list, 2), 0);
        QCOMPARE(spy.count(), 5);
        QCOMPARE(DIALOGLB_GETCURSEL(list), 2);

        // A change the list makes itself (the user's) is announced as well.
        widget.setCurrentRow(0);
        QCOMPARE(spy.count(), 6);

        DIALOGLB_RESETCONTENT(list);
        QCOMPARE(spy.count(), 6);
        QCOMPARE(DIALOGLB_GETCOUNT(list), 0);
    }

    void insertAndDelete() {
        QListWidget widget;
        ListBox list(&widget);
        QCOMPARE(DIALOGLB_INSERTSTRING(list, -1, QString("b")), 0);
        QCOMPARE(DIALOGLB_INSERTSTRING(list, 0, QString("a")), 0);
        QCOMPARE(DIALOGLB_INSERTSTRING(list, 2, QString("c")), 2);  // at the count: the end
        QCOMPARE(DIALOGLB_INSERTSTRING(list, 4, QString("x")), -1);
        QCOMPARE(DIALOGLB_INSERTSTRING(list, -2, QString("x")), -1);
        QCOMPARE(DIALOGLB_GETCOUNT(list), 3);
        QCOMPARE(widget.item(0)->text() + widget.item(1)->text() + widget.item(2)->text(),
                 QString("abc"));
        QCOMPARE(DIALOGLB_DELETESTRING(list, 1), 2);
        QCOMPARE(DIALOGLB_DELETESTRING(list, 2), -1);
        QCOMPARE(DIALOGLB_GETCOUNT(list), 2);

        widget.setSortingEnabled(true);
        QCOMPARE(DIALOGLB_ADDSTRING(list, QString("b")), 1);
    }

    void itemDataAndCurrentSelection() {
        QListWidget widget;
        ListBox list(&widget);
        QCOMPARE(DIALOGLB_ADDSTRING(list, int32_t{501}), 0);  // a value-only item
        QCOMPARE(DIALOGLB_ADDSTRING(list, QString("text")), 1);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, 0), 501);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, 1), 0);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, -1), -1);  // nothing selected
        QCOMPARE(DIALOGLB_SETITEMDATA(list, -1, 9), -1);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, 5), -1);

        DIALOGLB_SETCURSEL(list, 1);
        QCOMPARE(DIALOGLB_SETITEMDATA(list, -1, 77), 0);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, 1), 77);
        QCOMPARE(DIALOGLB_GETITEMDATA(list, -1), 77);

        int count = 0, current = 0;
        QCOMPARE(LBUTYGETITEMPOSINFO(list, &count, &current), 77);
        QCOMPARE(count, 2);
        QCOMPARE(current, 1);
    }

    void findAndSelect() {
        QListWidget widget;
        ListBox list(&widget);
        QSignalSpy spy(&list, &ListBox::selectionChange);
        for (const char* t : {"Apple", "banana", "apricot", "Cherry"})
            DIALOGLB_ADDSTRING(list, QString(t));
        DIALOGLB_SETITEMDATA(list, 3, 42);
        QCOMPARE(DIALOGLB_FINDSTRING(list, -1, QString("AP")), 0);
        QCOMPARE(DIALOGLB_FINDSTRING(list, 0, QString("ap")), 2);
        QCOMPARE(DIALOGLB_FINDSTRING(list, 2, QString("ap")), 0);  // round from the end
        QCOMPARE(DIALOGLB_FINDSTRING(list, -1, QString("kiwi")), -1);
        QCOMPARE(DIALOGLB_FINDSTRING(list, -1, int32_t{42}), 3);
        spy.clear();
        QCOMPARE(DIALOGLB_SELECTSTRING(list, -1, QString("B")), 1);
        QCOMPARE(DIALOGLB_GETCURSEL(list), 1);
        QCOMPARE(spy.count(), 0);
    }

    void multipleSelection() {
        QListWidget widget;
        widget.setSelectionMode(QAbstractItemView::MultiSelection);
        ListBox list(&widget);
        for (const char* t : {"a", "b", "c"}) DIALOGLB_ADDSTRING(list, QString(t));
        QCOMPARE(DIALOGLB_SETSEL(list, -1, true), 0);
        QCOMPARE(DIALOGLB_GETSELCOUNT(list), 3);
        QCOMPARE(DIALOGLB_SETSEL(list, 1, false), 0);
        QCOMPARE(DIALOGLB_GETSELCOUNT(list), 2);
        QCOMPARE(DIALOGLB_GETSEL(list, 0), 1);
        QCOMPARE(DIALOGLB_GETSEL(list, 1), 0);
        QCOMPARE(DIALOGLB_GETSEL(list, 9), 0);
        QCOMPARE(DIALOGLB_SETSEL(list, 3, true), -1);
        // Moving the focus keeps the selection.
        QCOMPARE(DIALOGLB_SETCARETINDEX(list, 1), 0);
        QCOMPARE(DIALOGLB_GETCARETINDEX(list), 1);
        QCOMPARE(DIALOGLB_GETSELCOUNT(list), 2);

        QListWidget single;
        ListBox one(&single);
        QCOMPARE(DIALOGLB_GETSELCOUNT(one), -1);
    }

    void comboAnnouncesLikeTheList() {
        QComboBox widget;
        ComboBox combo(&widget);
        QSignalSpy spy(&combo, &ComboBox::selectionChange);
        QCOMPARE(DIALOGCB_ADDSTRING(combo, QString("一")), 0);
        QCOMPARE(DIALOGCB_ADDSTRING(combo, int32_t{12}), 1);
        QCOMPARE(spy.count(), 0);  // the first item became current without a selection
        QCOMPARE(DIALOGCB_SETCURSEL(combo, 1), 1);
        QCOMPARE(DIALOGCB_SETCURSEL(combo, 1), 1);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(DIALOGCB_GETITEMDATA(combo, -1), 12);
        QCOMPARE(DIALOGCB_SETCURSEL(combo, -1), -1);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(DIALOGCB_GETCURSEL(combo), -1);
        QCOMPARE(DIALOGCB_GETITEMDATA(combo, -1), -1);
        QCOMPARE(DIALOGCB_SETITEMDATA(combo, 0, 5), 0);
        QCOMPARE(DIALOGCB_SETITEMDATA(combo, 2, 5), -1);
        QCOMPARE(DIALOGCB_GETITEMDATA(combo, 0), 5);
        widget.setCurrentIndex(0);  // as the user would
        QCOMPARE(spy.count(), 4);
        DIALOGCB_RESETCONTENT(combo);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(DIALOGCB_GETCOUNT(combo), 0);
    }

    void ownerDrawPreparation() {
        QListWidget widget;
        ListBox list(&widget);
        DIALOGLB_ADDSTRING(list, int32_t{314});
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 20, 10);
        option.palette.setColor(QPalette::Highlight, Qt::blue);
        option.palette.setColor(QPalette::HighlightedText, Qt::yellow);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        for (const bool selected : {true, false}) {
            option.state = selected ? QStyle::State_Selected : QStyle::State_None;
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::red);
            QPainter painter(&image);
            QRect inner;
            QCOMPARE(LBUTYDRAWPREPARE(painter, option, widget.model()->index(0, 0), &inner), 314);
            QCOMPARE(inner, QRect(1, 1, 18, 8));
            QCOMPARE(painter.pen().color(), selected ? QColor(Qt::yellow) : QColor(Qt::black));
            QCOMPARE(painter.backgroundMode(), Qt::TransparentMode);
            painter.end();
            QCOMPARE(image.pixelColor(0, 0), selected ? QColor(Qt::blue) : QColor(Qt::white));
            QCOMPARE(image.pixelColor(19, 9), selected ? QColor(Qt::blue) : QColor(Qt::white));
        }
        const QFont font = CREATEFIXEDSYSFONT();
        QCOMPARE(LBUTYSETITEMHEIGHT(font), QFontMetrics(font).height() + 2);
        QCOMPARE(LBUTYSETITEMHEIGHTFIXFONT("/nonexistent.ini"), LBUTYSETITEMHEIGHT(font));
    }
};

TEBO_QTEST(ListsTest)
#include "lists_qtest.moc"
