// SPDX-License-Identifier: GPL-3.0-or-later
// The layout editor's dialogs: the property sheet "DLG_DIPROP", the item list "DLG_DILIST",
// the grid settings "DLG_OPGRID" and the version box "DLG_VERJON". They show what the logic
// gives and hand back what the user chose; the canvas stores it.
#pragma once

#include <QRect>

#include <functional>
#include <string>

#include "tebolay/editor.h"
#include "tebolay/editorsettings.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tebo::controls {
class SpinButton;
}

namespace tebo::ui {
class ListBox;
}

namespace tebo::lay {

// "プロパティの変更": X, Y, label, guidance, used flag and data length of one item. Opens next
// to the item (itemOnScreen, in screen pixels) while "PosAttend" is 1, else where it was last.
// Its position and "PosAttend" are written when it closes.
class PropertySheet : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PropertySheet(QWidget* parent, const std::string& home, const card::LayoutItem& item,
                  const Metrics& metrics, const QRect& itemOnScreen);

    // What OK took from the fields.
    const SheetValues& values() const { return m_values; }

    QLineEdit* xField() const { return m_x; }
    QLineEdit* yField() const { return m_y; }
    QLineEdit* labelField() const { return m_label; }
    QLineEdit* guidanceField() const { return m_guidance; }
    QLineEdit* lengthField() const { return m_length; }
    controls::SpinButton* lengthSpin() const { return m_spin; }
    QCheckBox* usedBox() const { return m_used; }
    QCheckBox* attendBox() const { return m_attend; }

  public slots:
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool takeValues();

    std::string m_home;
    QRect m_itemOnScreen;
    bool m_placed = false;
    SheetValues m_values;
    QLineEdit* m_x;
    QLineEdit* m_y;
    QLineEdit* m_label;
    QLineEdit* m_guidance;
    QLineEdit* m_length;
    controls::SpinButton* m_spin;
    int m_fieldWidth = 0;
    QCheckBox* m_used;
    QCheckBox* m_attend;
};

// "データ項目リスト": every item with its used mark and guidance. Space or V switches the used
// flag of the line with the caret, P (or the button) opens the property sheet of the selected
// line through openSheet. Closing rebuilds every item window through rebuildAll.
class ItemList : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ItemList(QWidget* parent, const std::string& home, WorkingTable& table,
             std::function<void(int index)> openSheet, std::function<void()> rebuildAll);

    QListWidget* list() const { return m_list; }
    QLabel* infoField() const { return m_info; }
    QCheckBox* usedBox() const { return m_used; }

  public slots:
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showSelected();
    void openSelectedSheet();
    void setUsed(int row, bool used);

    std::string m_home;
    WorkingTable& m_table;
    std::function<void(int)> m_openSheet;
    std::function<void()> m_rebuildAll;
    QListWidget* m_list;
    ui::ListBox* m_box;
    QLabel* m_info;
    QCheckBox* m_used;
};

// "グリッドの設定": shown or not, colour, spacing; a sample draws the choice.
class GridDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    GridDialog(QWidget* parent, const std::string& home, const GridSettings& grid,
               const Metrics& metrics);
    GridSettings chosen() const;

    QCheckBox* showBox() const { return m_show; }
    controls::SpinButton* spin(int number) const;
    QWidget* sample() const { return m_sample; }

  private:
    QCheckBox* m_show;
    controls::SpinButton* m_spins[5];  // red, green, blue, horizontal, vertical
    QWidget* m_sample;
};

// The version box: the editor's name and version, copyright, the screen size and the card font.
class VersionBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    VersionBox(QWidget* parent, const std::string& home, const QString& fontFace, int fontSize);
};

}  // namespace tebo::lay
