// SPDX-License-Identifier: GPL-3.0-or-later
// The extension applications and configured programs as commands: the manager (180), the
// registered applications of the File menu (3000 upward) and its submenu, the image display
// (172), the communication program (210), the browser (211) and the mail program (212), the
// run box (208) and the item commands (213).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "apps/registry.h"
#include "exchange/ui/maildialogs.h"
#include "store/datacommands.h"

class QMenu;
class QWidget;

namespace tebo::card {
class CardView;
struct LayoutMemory;
}  // namespace tebo::card

namespace tebo::apps {

// What the window that runs a start knows beyond the data-command context.
struct AppsEnvironment {
    std::string home;
    int16_t fileNumber = 0;  // the current data file's entry in the list
    std::string workDirectory;
    std::string dictionaryPath;
};
using AppsEnvironmentSource = std::function<AppsEnvironment()>;

// Registers 180, 172, 210, 211 and 212 with the data-command handler.
void setAppsFeatures(store::DataCommandHandler& handler, AppsEnvironmentSource environment);

// Starts registration index on the context's file and page, as the manager and the menu do:
// the parameter string, the exchange file and the clipboard, the start box when the
// registration asks for it, the start, "DLG_XAPERR" when it fails. 1 when started.
int startRegistration(QWidget* owner, const AppsEnvironment& env, const Registration& r,
                      store::DataCommandContext& context);

// A command from 3000 upward: starts that registration and answers true; false (not handled)
// for any other number or a registration that cannot be read.
bool runMenuCommand(QWidget* owner, const AppsEnvironment& env, int command,
                    store::DataCommandContext& context);

// Rebuilds the submenu "登録した外部アプリ(&A)" from the registry: "(なし)" while none is
// registered, else one item per registration in the File menu; the submenu is greyed when it
// lists nothing. Each item runs run(command).
void fillExtensionMenu(QMenu* submenu, const std::string& home, std::function<void(int)> run);

// Launches a configured program (the command text, cp932) with a file or an address: "*", an
// empty text or an old default opens it with the desktop's default handler; anything else runs
// as the program with the argument as one argument. With wait, returns when it has ended (the
// owner shows "待機中..." and is disabled meanwhile). The program works on home (TEBO_HOME, and
// "--home" for the suite's own). 1 when started, 0 with the message shown.
int launch(QWidget* owner, const std::string& home, const QString& title,
           const std::string& command, const QString& argument, bool isAddress, bool wait);

// The text editor on a document, for the conversions and mail documents.
int openTextEditor(QWidget* owner, const std::string& home, const std::string& document, bool wait);

// The browser (211) and mail program (212) with a record's address, which goes on the clipboard
// first; without a program of their own the desktop opens the address when it is one.
int startBrowser(QWidget* owner, const std::string& home, std::string_view homePage);
int startMailProgram(QWidget* owner, const std::string& home, std::string_view address);
// The communication program (210), when one is configured.
int startCommunicationProgram(QWidget* owner, const std::string& home);

// The configured programs as the mail documents hand their document on.
class ConfiguredPrograms : public output::MailPrograms {
  public:
    explicit ConfiguredPrograms(std::string home) : m_home(std::move(home)) {}
    bool editDocument(QWidget* owner, const std::string& path, bool wait) override {
        return openTextEditor(owner, m_home, path, wait) == 1;
    }
    bool startMailProgram(QWidget* owner, const std::string& address) override {
        return apps::startMailProgram(owner, m_home, address) == 1;
    }
    bool startCommunicationProgram(QWidget* owner) override {
        return apps::startCommunicationProgram(owner, m_home) == 1;
    }

  private:
    std::string m_home;
};

// "DLG_EXCOMD" (208) over owner.
int runBox(QWidget* owner, const std::string& home);

// "DLG_ITCOMD" (213): binds commands to the layout's data items; on OK the card's items get
// them anew. Returns 1 on OK.
int editItemCommands(QWidget* owner, const std::string& home, const card::LayoutMemory& layout,
                     card::CardView* cardView);
// Gives every data item of the card its command from the settings.
void assignItemCommands(const std::string& home, const card::LayoutMemory& layout,
                        card::CardView* cardView);

}  // namespace tebo::apps
