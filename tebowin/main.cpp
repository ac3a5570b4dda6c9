// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOWIN: the address book's main program.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

#include "store/currentfile.h"
#include "store/datafilelist.h"
#include "teboutil/fileio.h"
#include "teboutil/home.h"
#include "teboutil/sjis.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("TEBOWIN");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption homeOption("home", "The directory of the address book's files.", "DIR");
    parser.addOption(homeOption);
    parser.process(app);

    const std::string home = tebo::resolveHomeDirectory(parser.value(homeOption).toStdString());
    std::string error;
    tebo::store::DataFileList list;
    if (!tebo::ensureDirectory(home, &error) ||
        !tebo::store::prepareDataFileList(home, list, &error)) {
        QMessageBox::critical(nullptr, "TEBO/Win", QString::fromStdString(error));
        return 1;
    }
    PUTPROFILEINSTDIR("TEBOWIN", home.c_str());

    tebo::store::CurrentDataFile current;
    tebo::store::refreshCurrentDataFile(current, home, list);

    QMainWindow window;
    char count[16];
    std::snprintf(count, sizeof count, "%4d", current.count);
    window.setWindowTitle(QString("TEBO/Win - %1 (登録数%2件)")
                              .arg(tebo::sjis::toQString(current.comment), QString(count)));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
