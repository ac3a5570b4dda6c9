// SPDX-License-Identifier: GPL-3.0-or-later
// List and combo wrappers with the rules the dialogs rely on: a selection made by the program
// is announced exactly like one made by the user (also when nothing changed, and for -1), and
// index -1 means the current selection where stated. Each item carries a 32-bit value
// (Qt::UserRole); lists that hold values instead of strings (owner-drawn) store the value only.
#pragma once

#include <QObject>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>

class QComboBox;
class QListWidget;
class QPainter;

namespace tebo::ui {

// The answer of a wrapper that failed.
constexpr int kListError = -1;

// Announces the selection changes of a QListWidget: the user's, and the program's through the
// wrappers below. Owned by the list.
class ListBox : public QObject {
    Q_OBJECT
  public:
    explicit ListBox(QListWidget* list);
    QListWidget* widget() const { return m_list; }

  signals:
    // The old selection-change notification (code 1).
    void selectionChange();

  private:
    QListWidget* m_list;
};

// The same for a QComboBox.
class ComboBox : public QObject {
    Q_OBJECT
  public:
    explicit ComboBox(QComboBox* combo);
    QComboBox* widget() const { return m_combo; }

  signals:
    void selectionChange();

  private:
    QComboBox* m_combo;
};

// Paints owner-drawn list items: the background and text colour as LBUTYDRAWPREPARE sets
// them, then drawItem inside the rectangle shrunk by one pixel. Items are as high as "I" in
// the item font plus two borders.
class OwnerDrawDelegate : public QStyledItemDelegate {
  public:
    explicit OwnerDrawDelegate(const QFont& itemFont, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    const QFont& itemFont() const { return m_font; }

  protected:
    // The painter has the item font, a transparent background and the text colour set.
    virtual void drawItem(QPainter& painter, const QRect& inner, int32_t value,
                          const QModelIndex& index, bool selected) const = 0;

  private:
    QFont m_font;
    int m_height;
};

}  // namespace tebo::ui

// List boxes. Indexes count from 0; failures answer tebo::ui::kListError (-1).
int DIALOGLB_RESETCONTENT(tebo::ui::ListBox& list);
// Appends (or, in a sorting list, inserts in order) and returns the new index.
int DIALOGLB_ADDSTRING(tebo::ui::ListBox& list, const QString& text);
int DIALOGLB_ADDSTRING(tebo::ui::ListBox& list, int32_t value);
// -1 appends; an index beyond the count fails and inserts nothing. Returns the new index.
int DIALOGLB_INSERTSTRING(tebo::ui::ListBox& list, int index, const QString& text);
int DIALOGLB_INSERTSTRING(tebo::ui::ListBox& list, int index, int32_t value);
// Returns the remaining count.
int DIALOGLB_DELETESTRING(tebo::ui::ListBox& list, int index);
int DIALOGLB_GETCOUNT(const tebo::ui::ListBox& list);
// The selected item, -1 when none; the focused item in a multiple-selection list.
int DIALOGLB_GETCURSEL(const tebo::ui::ListBox& list);
// Selects the item (-1 or an index out of range: none) and then announces the selection
// change, also when nothing changed. Returns the index, -1 for none. A multiple-selection list
// keeps its selection (-1) but still gets the announcement.
int DIALOGLB_SETCURSEL(tebo::ui::ListBox& list, int index);
// The item's value; index -1 means the current selection. -1 when there is no such item.
int32_t DIALOGLB_GETITEMDATA(const tebo::ui::ListBox& list, int index);
// Returns 0, -1 when there is no such item (or -1 is given and nothing is selected).
int DIALOGLB_SETITEMDATA(tebo::ui::ListBox& list, int index, int32_t value);
// The first item after start (-1: from the top, going round) whose text begins with the text,
// letter case aside, or whose value equals the value. SELECTSTRING also selects it, without the
// announcement. Return its index or -1.
int DIALOGLB_FINDSTRING(const tebo::ui::ListBox& list, int start, const QString& text);
int DIALOGLB_FINDSTRING(const tebo::ui::ListBox& list, int start, int32_t value);
int DIALOGLB_SELECTSTRING(tebo::ui::ListBox& list, int start, const QString& text);
int DIALOGLB_SELECTSTRING(tebo::ui::ListBox& list, int start, int32_t value);
// Moves the focus to the item (a single-selection list also selects it), then announces the
// selection change as DIALOGLB_SETCURSEL does. Returns 0, -1 for an index out of range.
int DIALOGLB_SETCARETINDEX(tebo::ui::ListBox& list, int index);
int DIALOGLB_GETCARETINDEX(const tebo::ui::ListBox& list);
// Multiple-selection lists: the number of selected items (-1 in a single-selection list);
// select or deselect one item (-1: all); 1 when the item is selected, else 0 (also on error).
int DIALOGLB_GETSELCOUNT(const tebo::ui::ListBox& list);
int DIALOGLB_SETSEL(tebo::ui::ListBox& list, int index, bool select);
int DIALOGLB_GETSEL(const tebo::ui::ListBox& list, int index);

// Combo boxes, with the same rules.
int DIALOGCB_RESETCONTENT(tebo::ui::ComboBox& combo);
int DIALOGCB_ADDSTRING(tebo::ui::ComboBox& combo, const QString& text);
int DIALOGCB_ADDSTRING(tebo::ui::ComboBox& combo, int32_t value);
int DIALOGCB_GETCOUNT(const tebo::ui::ComboBox& combo);
int DIALOGCB_GETCURSEL(const tebo::ui::ComboBox& combo);
int DIALOGCB_SETCURSEL(tebo::ui::ComboBox& combo, int index);
int32_t DIALOGCB_GETITEMDATA(const tebo::ui::ComboBox& combo, int index);
int DIALOGCB_SETITEMDATA(tebo::ui::ComboBox& combo, int index, int32_t value);

// Owner-drawn lists: fills the item's rectangle with the highlight colour when it is selected,
// else the base colour; sets a transparent background and the highlighted-text or text colour;
// inner receives the rectangle shrunk by one pixel on each side. Returns the item's value.
int32_t LBUTYDRAWPREPARE(QPainter& painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index, QRect* inner);
// Fills count and the current selection and returns the current item's value (-1 when none).
int32_t LBUTYGETITEMPOSINFO(const tebo::ui::ListBox& list, int* count, int* currentSelection);
