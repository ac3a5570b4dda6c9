// SPDX-License-Identifier: GPL-3.0-or-later
// The help window over pages a program hands it: the index's lines, the contents as the
// fallback, and the keyword search.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "teboutil/ui/helpwindow.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::ui;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void readsTheIndexAndShowsItsPages() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.filePath("topics.txt"),
                  "# context\tpage\ttitle\tkeywords\n"
                  "7\tcontents.html\t目次\n"
                  "\n"
                  "30\tcard.html\tカード\t誕生日,住所\n"
                  "31\tno title line\n");
        writeFile(dir.filePath("contents.html"), "<p>目次のページ</p>");
        writeFile(dir.filePath("card.html"), "<p>カードのページ</p>");
        const HelpPages pages = readHelpPages(dir.filePath("topics.txt"));
        QCOMPARE(pages.topics.size(), size_t(2));
        QCOMPARE(pages.topics.front().context, 7);
        QCOMPARE(pages.find(30)->file, dir.filePath("card.html"));
        QCOMPARE(pages.find(30)->keywords, QStringList({"誕生日", "住所"}));
        QVERIFY(!pages.find(31));

        QCOMPARE(pages.search(QString()).size(), size_t(2));
        QCOMPARE(pages.search("誕生").size(), size_t(1));
        QCOMPARE(pages.search("カ").front()->context, 30);
        QVERIFY(pages.search("存在しない").empty());

        HelpWindow help(pages);
        help.showTopic(30);
        QVERIFY(help.isVisible());
        QCOMPARE(help.currentContext(), 30);
        QVERIFY(help.browser()->toPlainText().contains("カードのページ"));
        help.showTopic(4242);  // a number without a topic shows the contents
        QCOMPARE(help.currentContext(), 7);
        QVERIFY(help.browser()->toPlainText().contains("目次のページ"));
    }

    void anUnreadableIndexHasNoTopics() {
        const HelpPages pages = readHelpPages("/nonexistent/topics.txt");
        QVERIFY(pages.topics.empty());
        HelpWindow help(pages);
        help.showTopic(1);
        QVERIFY(!help.isVisible());
    }
};

TEBO_QTEST(HelpWindowTest)
#include "helpwindow_qtest.moc"
