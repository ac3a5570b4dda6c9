// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOPRN: the postcard printer. Refuses to run twice, takes the data file from "$DFNAME=",
// and shows the preview window.
#include <QApplication>
#include <QStringList>

#include <string>

#include "store/currentfile.h"
#include "store/recovery.h"
#include "teboprn/ui/prnwindow.h"
#include "teboutil/ui/companion.h"
#include "teboutil/ui/singleinstance.h"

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
    int exitCode = 0;
    const auto start =
        tebo::ui::startCompanion(app, app.arguments(), "TEBOPRN", tebo::prn::PrnWindow::title(),
                                 tebo::store::recoverHome, exitCode);
    if (!start) return exitCode;
    const std::string& home = start->home;
    const QStringList& args = start->arguments;

    // Started on its own, it opens the data file the main program has as current.
    std::string dataFile = dataFileArgument(args);
    if (dataFile.empty()) dataFile = tebo::store::currentDataFilePath(home);
    tebo::prn::PrnWindow window(home, dataFile);
    start->instance->setMainWindow(&window);
    window.show();
    return app.exec();
}
