// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog "DLG_CONFIG" ("環境設定"): a drop-down list chooses one of six pages,
// whose controls are created inside the frame when the dialog opens. OK stores every page and
// saves the settings at once; Cancel stores nothing.
#pragma once

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/configvalues.h"
#include "teboutil/ui/dialog.h"

class QComboBox;

namespace tebo::ui {
class DialogPages;
}

namespace tebo::frame {

class WavePlayer;

// The pages in the order of the drop-down list, with their templates and help topics.
struct ConfigPageDef {
    const char* text;      // "1. 基本動作環境"
    const char* resource;  // "DLG_PCFBAS"
    int helpContext;
};
inline constexpr std::array<ConfigPageDef, 6> kConfigPages = {{
    {"1. 基本動作環境", "DLG_PCFBAS", 10069},
    {"2. データ表示の色とフォント", "DLG_PCFDSP", 10070},
    {"3. ディレクトリ", "DLG_PCFDIR", 10074},
    {"4. 起動コマンド", "DLG_PCFCMD", 10075},
    {"5. サウンド", "DLG_PCFWAV", 10076},
    {"6. ダイアログ環境", "DLG_PCFDLG", 10077},
}};

class ConfigDialog : public tebo::ui::SuiteDialog {
    Q_OBJECT
  public:
    // settings: the program's settings, changed only by OK. player plays the "再生" buttons.
    ConfigDialog(QWidget* owner, const std::string& home, base::Settings& settings,
                 int16_t currentNumber, WavePlayer& player);
    ~ConfigDialog() override;

    // The page shown (0 to 5) and choosing another, as the drop-down list does.
    [[nodiscard]] int currentPage() const;
    void showPage(int index);

    // What the controls hold now, as OK would store it; false with the message when a text
    // has a character that cannot be stored.
    [[nodiscard]] bool readControls(ConfigValues& values, QString* problem) const;

    // The families offered for the card font (Japanese, fixed pitch, the stored face first
    // when no installed family begins with it).
    [[nodiscard]] QStringList cardFontChoices() const;

    void accept() override;

  private:
    struct BasicPage;
    struct DisplayPage;
    struct DirectoryPage;
    struct CommandPage;
    struct SoundPage;
    struct DialogFontPage;

    QWidget* buildBasicPage();
    QWidget* buildDisplayPage();
    QWidget* buildDirectoryPage();
    QWidget* buildCommandPage();
    QWidget* buildSoundPage();
    QWidget* buildDialogFontPage();
    void fillPages(const ConfigValues& values);
    void updateSample();
    void chooseDirectory(int row);
    void chooseCommand(int row);
    void chooseSound(int row);
    void playSound(int row);

    std::string m_home;
    base::Settings& m_settings;
    int16_t m_currentNumber;
    WavePlayer& m_player;
    ConfigValues m_opened;

    QComboBox* m_pageList = nullptr;
    tebo::ui::DialogPages* m_pages = nullptr;
    int m_shown = -1;

    std::unique_ptr<BasicPage> m_basic;
    std::unique_ptr<DisplayPage> m_display;
    std::unique_ptr<DirectoryPage> m_directories;
    std::unique_ptr<CommandPage> m_commands;
    std::unique_ptr<SoundPage> m_sounds;
    std::unique_ptr<DialogFontPage> m_dialogFonts;
};

// Opens "DLG_CONFIG" on the owner; 1 when it was closed with OK (the settings, the settings
// file and the settings record then hold the new values), 2 when cancelled. The main window
// then repaints the card with the new font, colours and underline flag.
int SettingsDialog(QWidget* owner, const std::string& home, base::Settings& settings,
                   int16_t currentNumber, WavePlayer& player);

}  // namespace tebo::frame
