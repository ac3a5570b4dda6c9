// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOLAY: the layout editor. Refuses to run twice, records its directory, edits the layout
// file of the main program's directory.
#include <QApplication>
#include <QCommandLineParser>

#include <string>

#include "store/ui/homestart.h"
#include "tebolay/editor.h"
#include "tebolay/ui/mainwindow.h"
#include "teboutil/home.h"
#include "teboutil/ui/fonts.h"
#include "teboutil/ui/messages.h"
#include "teboutil/ui/programicon.h"
#include "teboutil/ui/singleinstance.h"
#include "teboutil/ui/translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tebo::ui::identifyProgram("TEBOLAY");
    tebo::ui::installQtJapanese(app);
    if (!tebo::ui::textConversionReady("TEBOLAY")) return 1;

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption homeOption("home", "The directory of the address book's files.", "DIR");
    parser.addOption(homeOption);
    parser.process(app);

    // A second start brings the running editor to the front and ends.
    tebo::ui::SingleInstance instance("TEBOLAY");
    if (!instance.start()) return 0;

    const std::string home = tebo::companionHome(parser.value(homeOption).toStdString());
    if (!tebo::store::prepareHomeAtStart(nullptr, home, QStringLiteral("TEBOLAY"))) return 1;
    PUTPROFILEINSTDIR("TEBOLAY", home.c_str());
    tebo::ui::registerFontSubstitutions();

    tebo::lay::MainWindow window(home);
    instance.setMainWindow(&window);
    (void)window.startUp();
    if (window.startsMaximized())
        window.showMaximized();
    else
        window.show();
    return app.exec();
}
