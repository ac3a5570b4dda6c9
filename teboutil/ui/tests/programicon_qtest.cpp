// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' icons draw in every size, and each desktop entry names its program as the
// program names itself: the same window class, the same desktop entry, an icon of that name.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTest>

#include "teboutil/ui/programicon.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::ui;

class ProgramIconTest : public QObject {
    Q_OBJECT
  private slots:
    void everyProgramIconDrawsInEverySize() {
        for (const char* program : {"TEBOWIN", "TEBOPRN", "TEBOLAY", "TEBOZIP", "TEBOCLIP"}) {
            const QIcon icon = programIcon(program);
            QVERIFY2(!icon.isNull(), program);
            for (int size : {16, 32, 48, 256}) {
                const QImage image = icon.pixmap(size).toImage();
                QCOMPARE(image.size(), QSize(size, size));
                int opaque = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
                QVERIFY2(opaque > size * size / 3,
                         qPrintable(QString("%1 at %2 px").arg(program).arg(size)));
            }
        }
        QVERIFY(programIcon("TEBONONE").isNull());
    }

    void desktopEntriesNameTheirPrograms() {
        const QDir dir(TEBO_DESKTOP_DIR);
        const QStringList entries = dir.entryList({"*.desktop"});
        QCOMPARE(entries.size(), 5);
        for (const QString& file : entries) {
            QSettings entry(dir.filePath(file), QSettings::IniFormat);
            entry.beginGroup("Desktop Entry");
            const QString program = entry.value("Exec").toString().section(' ', 0, 0);
            identifyProgram(program);
            QCOMPARE(entry.value("StartupWMClass").toString(), QCoreApplication::applicationName());
            QCOMPARE(QGuiApplication::desktopFileName() + ".desktop", file);
            // The menu's icon is the drawing the window shows.
            const QString icon = ":/icons/" + entry.value("Icon").toString() + ".svg";
            QVERIFY2(QFile::exists(icon), qPrintable(icon));
            QCOMPARE(QIcon(icon).pixmap(32).toImage(),
                     QApplication::windowIcon().pixmap(32).toImage());
        }
    }
};

TEBO_QTEST(ProgramIconTest)
#include "programicon_qtest.moc"
