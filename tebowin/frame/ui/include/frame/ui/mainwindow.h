// SPDX-License-Identifier: GPL-3.0-or-later
// The main window "TEBOWIN": the menu "IDR_MENUMAIN" and the accelerators "IDR_ACCMAIN" built
// from the command table, the card view above the control bar, the empty-state picture, the
// title, the start-up sequence and the exit. Every command goes through one dispatcher.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "apps/ui/appcommands.h"
#include "base/categories.h"
#include "base/settingsrecord.h"
#include "card/layout.h"
#include "card/ui/environment.h"
#include "frame/commands.h"
#include "frame/dispatcher.h"
#include "frame/sound.h"
#include "frame/startup.h"
#include "store/currentfile.h"
#include "store/datacommands.h"
#include "store/datafilelist.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QShortcut;
class QTimer;

namespace tebo::card {
class CardView;
}

namespace tebo::ui {
class HelpWindow;
}

namespace tebo::frame {

class ClientArea;
class ControlBar;
class LocalService;

struct MainWindowOptions {
    std::string home;
    bool soundFlag = true;         // false with "/NoWave"
    WavePlayer* player = nullptr;  // nullptr: the system's player
    QString serviceName;           // the local service's socket; empty: no service
};

class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "TEBOWIN")

  public:
    explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, in its order, ending with the start-up screen's command posted.
    // False (with the message shown) when the data-file list cannot be made ready.
    bool startUp();

    // A .vcf file to offer for import at start, in place of the start-up screen (before
    // startUp).
    void offerContactFileAtStart(std::string path) { m_contactFile = std::move(path); }

    // The exit without its question, as the end of the desktop session or a termination
    // signal asks for it: the state is saved and the window closes.
    void endWithoutQuestion();

    // Routes a command as a menu choice does.
    DispatchResult runCommand(int command);
    // Runs the command once the current event has been handled.
    void postCommand(int command);

    // Features register their data commands here.
    store::DataCommandHandler& dataCommands() { return m_data; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    const store::CurrentDataFile& current() const { return m_current; }
    const std::string& home() const { return m_options.home; }
    base::Settings& settings() { return m_settings; }
    const card::LayoutMemory& layout() const { return m_layout; }
    // What a registered application is given beside the file and record it starts on.
    apps::AppsEnvironment appsEnvironment() const;

    ControlBar* controlBar() const { return m_bar; }
    card::CardView* cardView() const { return m_card; }
    bool controlBarShown() const { return m_barShown; }
    MenuState menuState() const;
    // The menu item of a command (nullptr for commands no menu carries).
    QAction* menuAction(int command) const;
    // Enables, grays and checks the menu items as the menu preparation does.
    void prepareMenus();

    // What "DLG_VERROR" answers (its button number); tests answer for it.
    void setDataErrorChoice(std::function<int()> choose) { m_dataErrorChoice = std::move(choose); }
    // What the welcome of a home without records answers; tests answer for it.
    void setWelcomeChoice(std::function<int()> choose) { m_welcomeChoice = std::move(choose); }

    ui::HelpWindow* helpWindow();

    // The card view's and the window's mouse rules.
    void mouseAction(int action, Qt::KeyboardModifiers modifiers);

    // Looks whether another program changed the data file shown (the file watcher and the
    // window's activation call it); when it did, refreshes the title and the card, which stays
    // on the same record where it can be found again. Waits while a command runs.
    void checkDataFile();

  signals:
    // The exit has saved its state; the window closes next.
    void exited();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A .vcf file dropped on the window is offered for import into the current data file.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildMenus();
    void buildAccelerators();
    void registerOwnCommands();
    void menuHovered(QAction* action);
    int refreshTitle();
    int redraw();
    void watchDataFile();
    void showStaleNotice();
    int toggleControlBar();
    int exitProgram(bool ask = true);
    int showDataError();
    void welcome();
    int backupHome();
    int restoreHome();
    void restorePlacement();
    void savePlacement();
    void showNoticesAtStart();
    void playSound(SoundEvent event);
    card::CardEnvironment cardEnvironment();

    MainWindowOptions m_options;
    std::unique_ptr<WavePlayer> m_ownPlayer;
    std::unique_ptr<SoundEvents> m_sounds;
    store::DataFileList m_list{};
    store::CurrentDataFile m_current;
    std::string m_mendedPath;  // the data file last looked at for shared creation stamps
    store::DataCommandHandler m_data;
    Dispatcher m_dispatcher;
    base::Settings m_settings;
    base::CategoryComments m_comments;
    card::LayoutMemory m_layout;
    ClientArea* m_client = nullptr;
    ControlBar* m_bar = nullptr;
    LocalService* m_service = nullptr;
    card::CardView* m_card = nullptr;
    bool m_barShown = true;
    bool m_exiting = false;
    std::map<int, QAction*> m_actions;
    std::vector<Accelerator> m_keys;  // the accelerators in use
    std::vector<QShortcut*> m_shortcuts;
    QMenu* m_extensionMenu = nullptr;
    std::function<int()> m_dataErrorChoice;
    std::function<int()> m_welcomeChoice;
    std::string m_contactFile;
    QPointer<ui::HelpWindow> m_help;
    // The data file shown, watched for changes by other programs.
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_watchDelay = nullptr;
    store::FileState m_fileState;  // as the last look saw it
    int m_running = 0;             // commands under way (nested ones count too)
    bool m_lookAgain = false;      // a change came while a command ran
};

}  // namespace tebo::frame
