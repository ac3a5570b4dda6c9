// SPDX-License-Identifier: GPL-3.0-or-later
// The record lists of the store's dialogs: one "%-20.20s %s" row per record (the name and the
// category mark with its comment), as a model, so a file of 32767 records is not 32767 widgets.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

#include "base/categories.h"
#include "store/datafile.h"
#include "store/record.h"

class QAbstractItemView;
class QLabel;
class QWidget;

namespace tebo::store {

// The row of a record in cp932: the name in 20 byte cells, a blank and the category text.
std::string recordRow(const Record& record, const base::CategoryComments& comments);

// The heading above those rows: "名前                 分類".
QString recordRowsHeading();

class RecordRowsModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit RecordRowsModel(QObject* parent = nullptr);

    // One row per record of the file, in file order (none for a missing file). Not ok, with
    // the reason, when the file cannot be read; the list is then empty.
    RecordCount load(const std::string& path, const base::CategoryComments& comments);
    void setRows(std::vector<std::string> rows);
    // Drops the first n rows (the records already carried).
    void removeFirst(int n);
    const std::vector<std::string>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<std::string> m_rows;  // cp932
};

// The selected rows of a view, in ascending order.
std::vector<int> selectedRows(const QAbstractItemView* view);

// Sets the fixed-pitch list font of the settings on the widgets and makes a list as wide as
// columns byte cells (a half-width character is one cell).
void useFixedPitch(const std::string& settingsFile, QWidget* list, QLabel* heading, int columns);

}  // namespace tebo::store
