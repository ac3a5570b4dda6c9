// SPDX-License-Identifier: GPL-3.0-or-later
// The list display: lines read only when drawn, the caption, the moves, the mode, the jump.
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "fixture.h"
#include "testsupport/ui/qtest.h"
#include "views/ui/listdisplay.h"

using namespace tebo;
using namespace tebo::views;
using tebo::test::record;
using tebo::views::test::ViewHome;

namespace {

void fill(ViewHome& home, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        const store::Record r = record().signature().name("person " + std::to_string(i)).mark('K');
        bytes.append(r.data(), store::kRecordSize);
    }
    tebo::test::writeBytes(home.data, bytes);
}

}  // namespace

class ListDisplayTest : public QObject {
    Q_OBJECT

  private slots:
    void readsOnlyTheLinesDrawn() {
        ViewHome home;
        fill(home, 5000);
        ListDisplayDialog dialog(nullptr, home.dir.path(), home.data, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        const int visible =
            dialog.list()->viewport()->height() / dialog.list()->sizeHintForRow(0) + 2;
        const long opened = dialog.model()->reads();
        QVERIFY2(opened > 0 && opened <= visible + 2, QByteArray::number(int(opened)));
        // Scrolling to the end reads the lines that come into view, not those passed over.
        dialog.list()->verticalScrollBar()->setValue(dialog.list()->verticalScrollBar()->maximum());
        QApplication::processEvents();
        dialog.list()->viewport()->repaint();
        const long scrolled = dialog.model()->reads() - opened;
        QVERIFY2(scrolled > 0 && scrolled <= 2 * visible,
                 QByteArray::number(int(scrolled)) + " of " + QByteArray::number(visible));
        QVERIFY(tebo::test::keepPicture(&dialog, "listdisplay.png"));
    }

    void captionMovesModeAndJump() {
        ViewHome home;
        fill(home, 3);
        int16_t page = 2;
        ListDisplayDialog dialog(nullptr, home.dir.path(), home.data, page);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("データ一覧 (全   3件)"));
        QCOMPARE(dialog.list()->currentIndex().row(), 2);
        dialog.button(1076)->click();  // "↓" on the last entry
        QCOMPARE(dialog.list()->currentIndex().row(), 2);
        dialog.button(1075)->click();
        dialog.button(1075)->click();
        dialog.button(1075)->click();  // "↑" on the first entry
        QCOMPARE(dialog.list()->currentIndex().row(), 0);
        // A blank mark leaves twelve blanks; the mode changes every line.
        const QModelIndex first = dialog.model()->index(0);
        QVERIFY(
            dialog.model()
                ->data(first, Qt::DisplayRole)
                .toString()
                .startsWith(QString("person 0") + QString(12, ' ') + ' ' + QString(12, ' ') + ' '));
        dialog.modeBox()->setCurrentIndex(3);
        QCOMPARE(dialog.model()->data(first, Qt::DisplayRole).toString().size(),
                 20 + 1 + 12 + 1 + 56);
        dialog.button(1)->click();
        QCOMPARE(dialog.current(), 0);

        // The mode stays for the next opening; an empty file opens an empty list.
        tebo::test::writeBytes(home.data, "");
        ListDisplayDialog empty(nullptr, home.dir.path(), home.data, 0);
        QCOMPARE(empty.windowTitle(), QString::fromUtf8("データ一覧 (全   0件)"));
        QCOMPARE(empty.modeBox()->currentIndex(), 3);
        empty.button(1)->click();
        QCOMPARE(empty.current(), 0);
    }
};

TEBO_QTEST(ListDisplayTest)
#include "listdisplay_qtest.moc"
