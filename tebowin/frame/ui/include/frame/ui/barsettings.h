// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the control bar and the mouse menu: "DLG_PADBTN" (the buttons of a bar
// kind), "DLG_PBSIZE" (their size) and "DLG_RBMSET" (the entries of a menu kind). The lists
// are the logic's (frame/barconfig.h, frame/mousemenu.h); the dialogs show them and store
// them through it.
#pragma once

#include <string>

#include "frame/barconfig.h"
#include "frame/mousemenu.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace tebo::controls {
class SpinButton;
}

namespace tebo::frame {

// Help topics of the three dialogs.
inline constexpr int kButtonSettingsHelp = 10080;
inline constexpr int kButtonSizeHelp = 10081;
inline constexpr int kMouseMenuSettingsHelp = 10082;

class ButtonSettingsDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // room: the bar's height for buttons in pixels, the largest size offered.
    ButtonSettingsDialog(QWidget* parent, std::string home, int kind, int room);
    const ButtonLists& lists() const { return m_lists; }

    void accept() override;

  private:
    void run(void (ButtonLists::*operation)());
    void refill();
    std::string m_home;
    int m_kind, m_room;
    ButtonLists m_lists;
    QListWidget* m_buttons;
    QListWidget* m_candidates;
};

class ButtonSizeDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ButtonSizeDialog(QWidget* parent, std::string home, int kind, int room);
    int size() const;
    controls::SpinButton* spin() const { return m_spin; }

    void accept() override;

  private:
    void changed();
    std::string m_home;
    int m_kind;
    QLineEdit* m_box;
    controls::SpinButton* m_spin;
    QWidget* m_sample;
};

class MouseMenuSettingsDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    MouseMenuSettingsDialog(QWidget* parent, std::string home, int menuKind);
    const MenuLists& lists() const { return m_lists; }
    // The check box: show the menu right after saving.
    bool showAfter() const;

    void accept() override;

  private:
    void run(void (MenuLists::*operation)());
    void refill();
    std::string m_home;
    int m_kind;
    MenuLists m_lists;
    QListWidget* m_entries;
    QListWidget* m_candidates;
    QCheckBox* m_showAfter;
};

}  // namespace tebo::frame
