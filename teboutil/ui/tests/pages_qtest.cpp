// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of child controls: creation hidden and in the tab order, the remembered enable flags,
// the fields by control number, and the notifications around creation and deletion.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "teboutil/ui/fonts.h"
#include "teboutil/ui/pages.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::ui;

namespace {

// A page of two edits (the second disabled at first) and a label.
bool buildPage(PageBuilder& page) {
    page.add(101, new QLineEdit, QRect(4, 8, 40, 12));
    page.add(102, new QLineEdit, QRect(4, 24, 40, 12), false);
    page.add(103, new QLabel("名前"), QRect(50, 8, 30, 8));
    return true;
}

// The dialog's widgets in tab order, starting after the dialog itself.
QList<QWidget*> tabChain(QWidget* dialog, const QList<QWidget*>& among) {
    QList<QWidget*> chain;
    for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
        if (among.contains(w)) chain.append(w);
    return chain;
}

}  // namespace

class PagesTest : public QObject {
    Q_OBJECT
  private slots:
    void createPlacesHiddenControlsInTabOrder() {
        QDialog dialog;
        auto* a = new QLineEdit(&dialog);
        auto* b = new QLineEdit(&dialog);
        DialogPages pages(&dialog, 2);
        QSignalSpy created(&pages, &DialogPages::pageCreated);
        pages.page(0).offset = QPoint(10, 20);
        pages.page(0).tabAfter = a;
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.at(0).at(0).toInt(), 0);

        const PageRecord& page = pages.page(0);
        QCOMPARE(page.dialog, &dialog);
        QCOMPARE(page.controls.size(), size_t(3));
        QCOMPARE(page.firstTabStopId, 101);
        QCOMPARE(page.firstTabStop, page.controls[0].widget);
        for (const auto& c : page.controls) {
            QVERIFY(c.widget->isHidden());
            QCOMPARE(c.widget->parentWidget(), &dialog);
        }
        QCOMPARE(page.controls[0].widget->geometry(),
                 dialogUnitsToPixels(dialog.font(), QRect(14, 28, 40, 12)));
        QVERIFY(!page.controls[1].widget->isEnabled());

        QWidget* p1 = page.controls[0].widget;
        QWidget* p2 = page.controls[1].widget;
        QCOMPARE(tabChain(&dialog, {a, b, p1, p2}), (QList<QWidget*>{a, p1, p2, b}));

        // Without tabAfter the page comes first.
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 1, buildPage));
        QWidget* q1 = pages.page(1).controls[0].widget;
        QWidget* q2 = pages.page(1).controls[1].widget;
        QCOMPARE(tabChain(&dialog, {a, b, p1, p2, q1, q2}),
                 (QList<QWidget*>{q1, q2, a, p1, p2, b}));

        SHOWDIALOGCONTROLS(pages, 0);
        for (const auto& c : page.controls) QVERIFY(!c.widget->isHidden());
        HIDEDIALOGCONTROLS(pages, 0);
        for (const auto& c : page.controls) QVERIFY(c.widget->isHidden());
    }

    void createFailures() {
        QDialog dialog;
        DialogPages pages(&dialog, 1);
        QSignalSpy created(&pages, &DialogPages::pageCreated);
        const int childrenBefore = dialog.findChildren<QWidget*>().size();
        const auto failing = [](PageBuilder& page) {
            page.add(101, new QLineEdit);
            return false;
        };
        QVERIFY(!CREATEDIALOGCHILDCONTROLS(pages, 0, failing));
        QCOMPARE(dialog.findChildren<QWidget*>().size(), childrenBefore);
        QVERIFY(pages.page(0).controls.empty());
        QVERIFY(!pages.page(0).dialog);
        QVERIFY(!CREATEDIALOGCHILDCONTROLS(pages, 1, buildPage));  // no such page
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
        QVERIFY(!CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));  // exists already
        QCOMPARE(pages.page(0).controls.size(), size_t(3));
        QCOMPARE(created.count(), 1);

        DialogPages labels(&dialog, 1);
        QVERIFY(CREATEDIALOGCHILDCONTROLS(labels, 0, [](PageBuilder& page) {
            page.add(1, new QLabel("x"));
            return true;
        }));
        QCOMPARE(labels.page(0).firstTabStopId, -1);
        QVERIFY(!labels.page(0).firstTabStop);
    }

    void rememberedEnableFlags() {
        QDialog dialog;
        DialogPages pages(&dialog, 1);
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
        PageRecord& page = pages.page(0);
        QWidget* e1 = page.controls[0].widget;
        QWidget* e2 = page.controls[1].widget;

        ENABLEDIALOGCONTROLS(pages, 0, false);
        QVERIFY(!e1->isEnabled());
        QVERIFY(!e2->isEnabled());
        ENABLEDIALOGCONTROLS(pages, 0, true);
        QVERIFY(e1->isEnabled());
        QVERIFY(!e2->isEnabled());  // disabled from the start

        SETENABLECONTROL(page, 102, true);
        SETENABLECONTROL(page, 101, false);
        SETENABLECONTROL(page, 999, false);  // not on the page: nothing
        ENABLEDIALOGCONTROLS(pages, 0, false);
        ENABLEDIALOGCONTROLS(pages, 0, true);
        QVERIFY(!e1->isEnabled());
        QVERIFY(e2->isEnabled());
    }

    void fieldsByNumber() {
        QDialog dialog;
        DialogPages pages(&dialog, 1);
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
        const PageRecord& page = pages.page(0);

        SETDLGSTR(page, 101, "山田");
        QCOMPARE(GETDLGSTR(page, 101), QString("山田"));
        char buffer[8];
        QCOMPARE(GETDLGSTR(page, 101, buffer, sizeof buffer), 4);
        QCOMPARE(QByteArray(buffer), QByteArray("\x8eR\x93\x63"));
        QCOMPARE(GETDLGSTR(page, 101, buffer, 4), 2);  // "田" would not fit whole

        SETDLGNUM(page, 102, -42);
        QCOMPARE(GETDLGSTR(page, 102), QString("-42"));
        QCOMPARE(GETDLGNUM(page, 102), 42);  // signs are not read
        SETDLGSTR(page, 102, "12a3");
        QCOMPARE(GETDLGNUM(page, 102), 3);
        SETDLGSTR(page, 102, "7件 ");
        QCOMPARE(GETDLGNUM(page, 102), 0);
        // Only the first 127 bytes are read.
        SETDLGSTR(page, 102, QString(126, 'a') + "123");
        QCOMPARE(GETDLGNUM(page, 102), 1);
        SETDLGSTR(page, 102, QString::fromUtf8("\xF0\x9F\x98\x80") + "15");
        QCOMPARE(GETDLGNUM(page, 102), 15);

        // A number the page does not have: nothing is set, reading gives "" and 0.
        SETDLGSTR(page, 555, "x");
        SETDLGNUM(page, 555, 1);
        QCOMPARE(GETDLGSTR(page, 555), QString());
        QCOMPARE(GETDLGNUM(page, 555), 0);
        std::strcpy(buffer, "old");
        QCOMPARE(GETDLGSTR(page, 555, buffer, sizeof buffer), 0);
        QCOMPARE(buffer[0], '\0');
    }

    void deleteNotifiesFirst() {
        QDialog dialog;
        DialogPages pages(&dialog, 1);
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
        SETDLGSTR(pages.page(0), 101, "残す");
        QPointer<QWidget> first = pages.page(0).controls[0].widget;
        QString readAtDeletion;
        connect(&pages, &DialogPages::pageDeleting, this,
                [&](int index) { readAtDeletion = GETDLGSTR(pages.page(index), 101); });
        DELETEDIALOGCHILDCONTROLS(pages, 0);
        QCOMPARE(readAtDeletion, QString("残す"));
        QVERIFY(first.isNull());
        QVERIFY(pages.page(0).controls.empty());
        QVERIFY(!pages.page(0).dialog);
        // The page can be built again.
        QVERIFY(CREATEDIALOGCHILDCONTROLS(pages, 0, buildPage));
    }
};

TEBO_QTEST(PagesTest)
#include "pages_qtest.moc"
