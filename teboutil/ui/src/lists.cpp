// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/lists.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>

#include "teboutil/ui/fonts.h"

namespace tebo::ui {

ListBox::ListBox(QListWidget* list) : QObject(list), m_list(list) {
    connect(list, &QListWidget::itemSelectionChanged, this, &ListBox::selectionChange);
}

ComboBox::ComboBox(QComboBox* combo) : QObject(combo), m_combo(combo) {
    connect(combo, &QComboBox::currentIndexChanged, this, &ComboBox::selectionChange);
}

OwnerDrawDelegate::OwnerDrawDelegate(const QFont& itemFont, QObject* parent)
    : QStyledItemDelegate(parent), m_font(itemFont), m_height(listItemHeight(itemFont)) {}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    QRect inner;
    const int32_t value = LBUTYDRAWPREPARE(*painter, option, index, &inner);
    painter->setFont(m_font);
    drawItem(*painter, inner, value, index, option.state & QStyle::State_Selected);
    painter->restore();
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), m_height};
}

namespace {

bool isMulti(const QListWidget* list) {
    const auto mode = list->selectionMode();
    return mode == QAbstractItemView::MultiSelection ||
           mode == QAbstractItemView::ExtendedSelection;
}

int32_t itemValue(const QVariant& data) { return data.isValid() ? data.toInt() : 0; }

QListWidgetItem* newItem(const QString& text, const QVariant& value) {
    auto* item = new QListWidgetItem(text);
    if (value.isValid()) item->setData(Qt::UserRole, value);
    return item;
}

// Programmatic changes are announced by the wrappers themselves, once, so the list's own
// signals are held back meanwhile.
int addItem(tebo::ui::ListBox& list, QListWidgetItem* item) {
    const QSignalBlocker quiet(list.widget());
    // A sorting list puts the item in its place itself.
    list.widget()->addItem(item);
    return list.widget()->row(item);
}

int insertItem(tebo::ui::ListBox& list, int index, QListWidgetItem* item) {
    QListWidget* w = list.widget();
    if (index < -1 || index > w->count()) {
        delete item;
        return kListError;
    }
    const QSignalBlocker quiet(w);
    const int row = index == -1 ? w->count() : index;
    w->insertItem(row, item);
    return row;
}

int currentRow(const QListWidget* list) {
    if (isMulti(list)) return list->currentRow();
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? kListError : list->row(selected.front());
}

// -1 means the current selection.
QListWidgetItem* itemAt(const QListWidget* list, int index) {
    if (index == -1) index = currentRow(list);
    if (index < 0 || index >= list->count()) return nullptr;
    return list->item(index);
}

template <class Matches>
int findFrom(int count, int start, Matches matches) {
    if (count <= 0) return kListError;
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (matches(i)) return i;
    }
    return kListError;
}

int findText(const QListWidget* list, int start, const QString& text) {
    return findFrom(list->count(), start, [&](int i) {
        return list->item(i)->text().startsWith(text, Qt::CaseInsensitive);
    });
}

int findValue(const QListWidget* list, int start, int32_t value) {
    return findFrom(list->count(), start,
                    [&](int i) { return itemValue(list->item(i)->data(Qt::UserRole)) == value; });
}

// Selects the row in a single-selection list (none for an index out of range).
int select(QListWidget* list, int index) {
    const QSignalBlocker quiet(list);
    if (isMulti(list)) return kListError;
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1, QItemSelectionModel::Clear);
        return kListError;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int selectFound(tebo::ui::ListBox& list, int found) {
    if (found == kListError) return kListError;
    return select(list.widget(), found);
}

}  // namespace
}  // namespace tebo::ui

using tebo::ui::ComboBox;
using tebo::ui::kListError;
using tebo::ui::ListBox;

int DIALOGLB_RESETCONTENT(ListBox& list) {
    const QSignalBlocker quiet(list.widget());
    list.widget()->clear();
    return 0;
}

int DIALOGLB_ADDSTRING(ListBox& list, const QString& text) {
    return tebo::ui::addItem(list, tebo::ui::newItem(text, {}));
}

int DIALOGLB_ADDSTRING(ListBox& list, int32_t value) {
    return tebo::ui::addItem(list, tebo::ui::newItem({}, value));
}

int DIALOGLB_INSERTSTRING(ListBox& list, int index, const QString& text) {
    return tebo::ui::insertItem(list, index, tebo::ui::newItem(text, {}));
}

int DIALOGLB_INSERTSTRING(ListBox& list, int index, int32_t value) {
    return tebo::ui::insertItem(list, index, tebo::ui::newItem({}, value));
}

int DIALOGLB_DELETESTRING(ListBox& list, int index) {
    QListWidget* w = list.widget();
    if (index < 0 || index >= w->count()) return kListError;
    const QSignalBlocker quiet(w);
    delete w->takeItem(index);
    return w->count();
}

int DIALOGLB_GETCOUNT(const ListBox& list) { return list.widget()->count(); }

int DIALOGLB_GETCURSEL(const ListBox& list) { return tebo::ui::currentRow(list.widget()); }

int DIALOGLB_SETCURSEL(ListBox& list, int index) {
    const int result = tebo::ui::select(list.widget(), index);
    emit list.selectionChange();
    return result;
}

int32_t DIALOGLB_GETITEMDATA(const ListBox& list, int index) {
    const auto* item = tebo::ui::itemAt(list.widget(), index);
    return item ? tebo::ui::itemValue(item->data(Qt::UserRole)) : kListError;
}

int DIALOGLB_SETITEMDATA(ListBox& list, int index, int32_t value) {
    auto* item = tebo::ui::itemAt(list.widget(), index);
    if (!item) return kListError;
    const QSignalBlocker quiet(list.widget());
    item->setData(Qt::UserRole, value);
    return 0;
}

int DIALOGLB_FINDSTRING(const ListBox& list, int start, const QString& text) {
    return tebo::ui::findText(list.widget(), start, text);
}

int DIALOGLB_FINDSTRING(const ListBox& list, int start, int32_t value) {
    return tebo::ui::findValue(list.widget(), start, value);
}

int DIALOGLB_SELECTSTRING(ListBox& list, int start, const QString& text) {
    return tebo::ui::selectFound(list, tebo::ui::findText(list.widget(), start, text));
}

int DIALOGLB_SELECTSTRING(ListBox& list, int start, int32_t value) {
    return tebo::ui::selectFound(list, tebo::ui::findValue(list.widget(), start, value));
}

int DIALOGLB_SETCARETINDEX(ListBox& list, int index) {
    QListWidget* w = list.widget();
    int result = kListError;
    if (index >= 0 && index < w->count()) {
        const QSignalBlocker quiet(w);
        w->setCurrentRow(index, tebo::ui::isMulti(w) ? QItemSelectionModel::NoUpdate
                                                     : QItemSelectionModel::ClearAndSelect);
        result = 0;
    }
    emit list.selectionChange();
    return result;
}

int DIALOGLB_GETCARETINDEX(const ListBox& list) { return list.widget()->currentRow(); }

int DIALOGLB_GETSELCOUNT(const ListBox& list) {
    if (!tebo::ui::isMulti(list.widget())) return kListError;
    return static_cast<int>(list.widget()->selectedItems().size());
}

int DIALOGLB_SETSEL(ListBox& list, int index, bool select) {
    QListWidget* w = list.widget();
    if (!tebo::ui::isMulti(w) || index < -1 || index >= w->count()) return kListError;
    const QSignalBlocker quiet(w);
    for (int i = 0; i < w->count(); ++i)
        if (index == -1 || i == index) w->item(i)->setSelected(select);
    return 0;
}

int DIALOGLB_GETSEL(const ListBox& list, int index) {
    const QListWidget* w = list.widget();
    if (index < 0 || index >= w->count()) return 0;
    return w->item(index)->isSelected() ? 1 : 0;
}

int DIALOGCB_RESETCONTENT(ComboBox& combo) {
    const QSignalBlocker quiet(combo.widget());
    combo.widget()->clear();
    return 0;
}

int DIALOGCB_ADDSTRING(ComboBox& combo, const QString& text) {
    const QSignalBlocker quiet(combo.widget());
    combo.widget()->addItem(text);
    return combo.widget()->count() - 1;
}

int DIALOGCB_ADDSTRING(ComboBox& combo, int32_t value) {
    const QSignalBlocker quiet(combo.widget());
    combo.widget()->addItem(QString(), value);
    return combo.widget()->count() - 1;
}

int DIALOGCB_GETCOUNT(const ComboBox& combo) { return combo.widget()->count(); }

int DIALOGCB_GETCURSEL(const ComboBox& combo) { return combo.widget()->currentIndex(); }

int DIALOGCB_SETCURSEL(ComboBox& combo, int index) {
    QComboBox* w = combo.widget();
    const bool valid = index >= 0 && index < w->count();
    {
        const QSignalBlocker quiet(w);
        w->setCurrentIndex(valid ? index : -1);
    }
    emit combo.selectionChange();
    return valid ? index : kListError;
}

int32_t DIALOGCB_GETITEMDATA(const ComboBox& combo, int index) {
    const QComboBox* w = combo.widget();
    if (index == -1) index = w->currentIndex();
    if (index < 0 || index >= w->count()) return kListError;
    return tebo::ui::itemValue(w->itemData(index));
}

int DIALOGCB_SETITEMDATA(ComboBox& combo, int index, int32_t value) {
    QComboBox* w = combo.widget();
    if (index < 0 || index >= w->count()) return kListError;
    const QSignalBlocker quiet(w);
    w->setItemData(index, value);
    return 0;
}

int32_t LBUTYDRAWPREPARE(QPainter& painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index, QRect* inner) {
    const bool selected = option.state & QStyle::State_Selected;
    painter.fillRect(option.rect,
                     option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (inner) *inner = option.rect.adjusted(1, 1, -1, -1);
    return tebo::ui::itemValue(index.data(Qt::UserRole));
}

int32_t LBUTYGETITEMPOSINFO(const ListBox& list, int* count, int* currentSelection) {
    if (count) *count = DIALOGLB_GETCOUNT(list);
    if (currentSelection) *currentSelection = DIALOGLB_GETCURSEL(list);
    return DIALOGLB_GETITEMDATA(list, -1);
}
