// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOCLIP: shows the address record on the clipboard as the main program's card. Runs once per
// user, records its directory, needs the main program's layout file, and follows the clipboard.
#include <QApplication>
#include <QCommandLineParser>

#include <string>

#include "card/layout.h"
#include "store/ui/homestart.h"
#include "teboclip/ui/viewerwindow.h"
#include "teboclip/viewer.h"
#include "teboutil/home.h"
#include "teboutil/service/protocol.h"
#include "teboutil/ui/fonts.h"
#include "teboutil/ui/messages.h"
#include "teboutil/ui/programicon.h"
#include "teboutil/ui/singleinstance.h"
#include "teboutil/ui/translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tebo::ui::identifyProgram("TEBOCLIP");
    tebo::ui::installQtJapanese(app);
    if (!tebo::ui::textConversionReady(tebo::clip::ViewerWindow::title())) return 1;

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption homeOption("home", "The directory of the address book's files.", "DIR");
    parser.addOption(homeOption);
    parser.process(app);

    // A second start brings the running viewer to the front and ends.
    tebo::ui::SingleInstance instance("TEBOCLIP");
    if (!instance.start()) return 0;

    const std::string home = tebo::companionHome(parser.value(homeOption).toStdString());
    if (!tebo::store::prepareHomeAtStart(nullptr, home, tebo::clip::ViewerWindow::title()))
        return 1;
    PUTPROFILEINSTDIR("TEBOCLIP", home.c_str());
    tebo::ui::registerFontSubstitutions();

    // The card is drawn from the main program's own layout, so the viewer does not start
    // without it.
    tebo::card::LayoutMemory layout;
    if (!tebo::card::ReadLayoutFile(home, layout)) {
        tebo::ui::messages().ask(
            nullptr,
            QStringLiteral("レイアウトデータファイル(TEBO@DVL.DAT)がないので実行できません。"),
            tebo::clip::ViewerWindow::title(), tebo::ui::Buttons::Ok, tebo::ui::Icon::Warning);
        return 1;
    }
    tebo::clip::ViewerWindow window({home, tebo::service::socketName()}, layout);
    instance.setMainWindow(&window);
    window.show();
    return app.exec();
}
