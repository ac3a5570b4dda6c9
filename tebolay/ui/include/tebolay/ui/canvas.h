// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas "TEBOLAY:VESSEL": one item window per loaded layout item at the place and size
// the card gives it, the grid, the current item, and the editor's commands on them.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "tebolay/editor.h"
#include "tebolay/editorsettings.h"

namespace tebo::lay {

class ItemWindow;

// The command numbers of the editor.
namespace command {
inline constexpr int kExit = 101;
inline constexpr int kPreviousItem = 103;
inline constexpr int kNextItem = 104;
inline constexpr int kCancel = 105;
inline constexpr int kOpen = 106;
inline constexpr int kNew = 107;
inline constexpr int kVersion = 108;
inline constexpr int kHelpContents = 109;
inline constexpr int kHelpSearch = 110;
inline constexpr int kSave = 111;
inline constexpr int kSaveAs = 112;
inline constexpr int kItemList = 115;
inline constexpr int kGrid = 116;
inline constexpr int kProperties = 117;
inline constexpr int kMoveLeft = 118;
inline constexpr int kMoveRight = 119;
inline constexpr int kMoveUp = 120;
inline constexpr int kMoveDown = 121;
inline constexpr int kShorter = 123;
inline constexpr int kLonger = 124;
inline constexpr int kSpaceAfterCodes = 125;
}  // namespace command

class Canvas : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("WindowClass", "TEBOLAY:VESSEL")

  public:
    // font is the card font; the metrics come from it.
    Canvas(const std::string& home, const QFont& font, QWidget* parent = nullptr);

    // Loads the working table, creates the item windows and makes item 0 current.
    LoadResult load();

    // The commands from 103 on that the main window passes on.
    void command(int number);

    int current() const { return m_current; }
    void setCurrent(int index);
    ItemWindow* itemWindow(int index) const;
    WorkingTable& table() { return m_table; }
    const Metrics& metrics() const { return m_metrics; }
    const GridSettings& grid() const { return m_grid; }

    // The item window made again from its item: text, used flag, limits, place and size.
    void rebuild(int index);
    void rebuildAll();

    // The property sheet of an item; rebuildNow false leaves the window to a later rebuild.
    void openPropertySheet(int index, bool rebuildNow);

  signals:
    void messageChanged(const QString& text);
    void stateChanged(const QString& text);
    void positionChanged(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void notified(int id, int code);
    void keyEdit(KeyEdit edit);
    void windowEdited(int index);
    void save();
    void showItemList();
    void chooseGrid();
    void showPosition(int index);

    std::string m_home;
    QFont m_font;
    Metrics m_metrics;
    GridSettings m_grid;
    WorkingTable m_table;
    std::vector<ItemWindow*> m_windows;
    int m_current = -1;
};

}  // namespace tebo::lay
