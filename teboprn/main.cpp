// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOPRN: the postcard printer. Refuses to run twice, takes the data file from "$DFNAME=",
// and shows the preview window.
#include <QApplication>
#include <QStringList>

#include <string>

#include "store/currentfile.h"
#include "store/ui/homestart.h"
#include "teboprn/ui/prnwindow.h"
#include "teboutil/home.h"
#include "teboutil/ui/fonts.h"
#include "teboutil/ui/messages.h"
#include "teboutil/ui/programicon.h"
#include "teboutil/ui/singleinstance.h"
#include "teboutil/ui/translations.h"

namespace {

// The data file: "$DFNAME=PATH" as one argument (the path may hold blanks), or "$DFNAME="
// followed by the path, as the main program starts its extensions; else a plain path, as the
// desktop opens a file with the program.
std::string dataFileArgument(const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i].trimmed();
        if (!a.startsWith("$DFNAME=")) continue;
        const QString rest = args[i].mid(args[i].indexOf('=') + 1);
        if (!rest.isEmpty()) return rest.toStdString();
        return i + 1 < args.size() ? args[i + 1].toStdString() : std::string();
    }
    for (const QString& a : args)
        if (!a.startsWith('-')) return a.toStdString();
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tebo::ui::identifyProgram("TEBOPRN");
    tebo::ui::installQtJapanese(app);
    if (!tebo::ui::textConversionReady(tebo::prn::PrnWindow::title())) return 1;

    QStringList args = app.arguments().mid(1);
    std::string homeArg;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size()) {
            homeArg = args[i + 1].toStdString();
            args.remove(i, 2);
            break;
        }
        if (args[i].startsWith("--home=")) {
            homeArg = args[i].mid(7).toStdString();
            args.remove(i);
            break;
        }
    }

    // A second start brings the running window to the front and ends.
    tebo::ui::SingleInstance instance("TEBOPRN");
    if (!instance.start()) return 0;

    const std::string home = tebo::resolveHomeDirectory(homeArg);
    if (!tebo::store::prepareHomeAtStart(nullptr, home, tebo::prn::PrnWindow::title())) return 1;
    PUTPROFILEINSTDIR("TEBOPRN", home.c_str());
    tebo::ui::registerFontSubstitutions();

    // Started on its own, it opens the data file the main program has as current.
    std::string dataFile = dataFileArgument(args);
    if (dataFile.empty()) dataFile = tebo::store::currentDataFilePath(home);
    tebo::prn::PrnWindow window(home, dataFile);
    instance.setMainWindow(&window);
    window.show();
    return app.exec();
}
