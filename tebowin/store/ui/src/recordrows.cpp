// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/recordrows.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cerrno>

#include "store/datafile.h"
#include "store/search.h"
#include "teboutil/fileio.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

namespace tebo::store {

std::string recordRow(const Record& record, const base::CategoryComments& comments) {
    static const FieldDef& name = *fieldByName("名前");
    static const FieldDef& mark = *fieldByName("分類");
    return searchResultRow(
        record.text(name.offset, name.width),
        base::FormatCategory(comments, static_cast<char>(record.byte(mark.offset))));
}

QString recordRowsHeading() { return "名前                 分類"; }

RecordRowsModel::RecordRowsModel(QObject* parent) : QAbstractListModel(parent) {}

RecordCount RecordRowsModel::load(const std::string& path, const base::CategoryComments& comments) {
    std::vector<std::string> rows;
    RecordCount n = recordCount(path);
    if (n.ok && n.count > 0 && !forEachRecord(path, [&](int, const Record& r) {
            rows.push_back(recordRow(r, comments));
            return true;
        })) {
        n = {false, 0, "「" + path + "」を読めませんでした。" + readErrorText(errno)};
        rows.clear();
    }
    setRows(std::move(rows));
    if (n.ok) n.count = static_cast<int16_t>(m_rows.size());
    return n;
}

void RecordRowsModel::setRows(std::vector<std::string> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RecordRowsModel::removeFirst(int n) {
    n = std::clamp(n, 0, static_cast<int>(m_rows.size()));
    if (n == 0) return;
    beginRemoveRows({}, 0, n - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + n);
    endRemoveRows();
}

int RecordRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RecordRowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return sjis::toQString(m_rows[static_cast<size_t>(index.row())]);
}

std::vector<int> selectedRows(const QAbstractItemView* view) {
    std::vector<int> rows;
    if (!view->selectionModel()) return rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void useFixedPitch(const std::string& settingsFile, QWidget* list, QLabel* heading, int columns) {
    const QFont fixed = CREATEDLGITEMFIXFONT(list, settingsFile);
    list->setFont(fixed);
    if (heading) heading->setFont(fixed);
    const QFontMetrics metrics(fixed);
    // Width of the byte cells plus the frame, the item margins and a vertical scroll bar.
    int width = metrics.horizontalAdvance(QString(columns, QChar('0'))) + 12;
    if (auto* view = qobject_cast<QAbstractItemView*>(list))
        width += 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
}

}  // namespace tebo::store
