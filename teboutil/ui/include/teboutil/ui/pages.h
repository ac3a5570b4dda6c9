// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of child controls inside one dialog (the pages of a settings dialog): a builder
// function creates a page's controls as hidden children of the dialog, each with its number;
// the page record keeps them with their remembered enable flags, and the page's fields are
// reached by control number. A number the page does not have makes the field functions do
// nothing (reading gives an empty text and 0).
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QWidget;

namespace tebo::ui {

struct PageControl {
    QWidget* widget = nullptr;
    int id = 0;
    bool enabled = true;  // the remembered enable flag
};

struct PageRecord {
    // Set by the dialog before the page is created.
    QPoint offset;                // added to every control's position, in dialog units
    QWidget* tabAfter = nullptr;  // the page enters the tab order after it; nullptr: at the top
    // Set when the page is created.
    std::vector<PageControl> controls;  // in the order the builder added them
    QWidget* firstTabStop = nullptr;    // the first control that takes the focus by Tab
    int firstTabStopId = -1;            // its number, -1 when none
    QWidget* dialog = nullptr;          // nullptr while the page does not exist

    // The first control with that number, nullptr when the page has none.
    const PageControl* find(int id) const;
    PageControl* find(int id);
};

// Given to a page's builder function to add the page's controls.
class PageBuilder {
  public:
    PageBuilder(QWidget* dialog, PageRecord& page) : m_dialog(dialog), m_page(page) {}
    QWidget* dialog() const { return m_dialog; }

    // Adds the control (made a child of the dialog when it has no parent), hidden. With a
    // rectangle in dialog units it is placed there plus the page's offset; without one the
    // caller places it (in a layout, say). enabled is its initial remembered enable flag.
    template <class W>
    W* add(int id, W* widget, const QRect& dialogUnits, bool enabled = true) {
        addControl(id, widget, &dialogUnits, enabled);
        return widget;
    }
    template <class W>
    W* add(int id, W* widget, bool enabled = true) {
        addControl(id, widget, nullptr, enabled);
        return widget;
    }

  private:
    void addControl(int id, QWidget* widget, const QRect* dialogUnits, bool enabled);
    QWidget* m_dialog;
    PageRecord& m_page;
};

// Builds a page's controls; false when the page cannot be built (what it added is removed).
using PageBuildFunction = std::function<bool(PageBuilder&)>;

// The page records of one dialog, and the dialog's notifications about them.
class DialogPages : public QObject {
    Q_OBJECT
  public:
    DialogPages(QWidget* dialog, int pageCount);
    QWidget* dialog() const { return m_dialog; }
    int count() const { return static_cast<int>(m_pages.size()); }
    // The record of page index (0 <= index < count()).
    PageRecord& page(int index) { return m_pages.at(static_cast<size_t>(index)); }
    const PageRecord& page(int index) const { return m_pages.at(static_cast<size_t>(index)); }

  signals:
    // A page's controls exist now: fill its fields (the old command 6624).
    void pageCreated(int index);
    // A page's controls are about to go: read its fields (the old command 6625).
    void pageDeleting(int index);

  private:
    QWidget* m_dialog;
    std::vector<PageRecord> m_pages;
};

// The trailing run of decimal digits of a text as a number: reading stops at the first byte
// from the right that is not a digit, so "12a3" gives 3 and "12 " gives 0. No signs. A number
// beyond the 32-bit range gives the largest 32-bit value.
int32_t trailingNumber(std::string_view text);

}  // namespace tebo::ui

// Creates page index with its builder, its controls hidden and placed in the tab order after
// the record's tabAfter, then sends pageCreated. False (nothing created) when the index is out
// of range, the page exists already or the builder fails.
bool CREATEDIALOGCHILDCONTROLS(tebo::ui::DialogPages& pages, int index,
                               const tebo::ui::PageBuildFunction& build);
// Sends pageDeleting, then destroys the page's controls and empties its record.
void DELETEDIALOGCHILDCONTROLS(tebo::ui::DialogPages& pages, int index);
void HIDEDIALOGCONTROLS(tebo::ui::DialogPages& pages, int index);
void SHOWDIALOGCONTROLS(tebo::ui::DialogPages& pages, int index);
// true: every control gets its remembered enable flag; false: every control is disabled.
void ENABLEDIALOGCONTROLS(tebo::ui::DialogPages& pages, int index, bool enable);
// Enables or disables the page's first control with that number and remembers the flag.
void SETENABLECONTROL(tebo::ui::PageRecord& page, int id, bool enable);
void SETDLGSTR(const tebo::ui::PageRecord& page, int id, const QString& text);
// Sets the value as decimal text ("%ld").
void SETDLGNUM(const tebo::ui::PageRecord& page, int id, int32_t value);
QString GETDLGSTR(const tebo::ui::PageRecord& page, int id);
// The text as cp932 into buffer (at most size - 1 bytes, never cutting a double-byte character,
// NUL-terminated); returns its length, tebo::ui::kNoCp932Form (buffer emptied) when a
// character has no cp932 form.
int GETDLGSTR(const tebo::ui::PageRecord& page, int id, char* buffer, size_t size);
// The number at the end of the control's text (at most its first 127 bytes), see
// tebo::ui::trailingNumber.
int32_t GETDLGNUM(const tebo::ui::PageRecord& page, int id);
