// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOLAY: the layout editor. Refuses to run twice, records its directory, edits the layout
// file of the main program's directory.
#include <QApplication>

#include <string>

#include "store/recovery.h"
#include "tebolay/editor.h"
#include "tebolay/ui/mainwindow.h"
#include "teboutil/ui/companion.h"
#include "teboutil/ui/singleinstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int exitCode = 0;
    const auto start =
        tebo::ui::startCompanion(app, app.arguments(), "TEBOLAY", QStringLiteral("TEBOLAY"),
                                 tebo::store::recoverHome, exitCode);
    if (!start) return exitCode;
    const std::string& home = start->home;

    tebo::lay::MainWindow window(home);
    start->instance->setMainWindow(&window);
    (void)window.startUp();
    if (window.startsMaximized())
        window.showMaximized();
    else
        window.show();
    return app.exec();
}
