// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/storecommands.h"

#include <QDialog>

#include "dialogparts.h"
#include "store/datafile.h"
#include "store/deletion.h"
#include "store/ui/carrydialogs.h"
#include "store/ui/datafiledialogs.h"
#include "store/ui/deletedialogs.h"
#include "teboutil/ui/messages.h"

namespace tebo::store {
namespace {

// Reads the list again and takes path, comment and count of the current entry from it; the
// page is kept within the records.
void settle(CurrentDataFile& current, const std::string& home) {
    DataFileList list;
    if (readDataFileList(home, list))
        refreshCurrentDataFile(current, home, list);
    else
        current.count = CountRecords(current.path);
    if (current.page >= current.count) current.page = static_cast<int16_t>(current.count - 1);
    if (current.page < 0 && current.count > 0) current.page = 0;
}

}  // namespace

bool DeleteRecord(QWidget* parent, const std::string& home, CurrentDataFile& current,
                  const DeleteCommandSettings& settings) {
    current.count = CountRecords(current.path);
    if (current.page < 0 || current.page >= current.count) return false;
    if (isProtectedRecord(current.path, current.page)) {
        ui::messages().warn(parent, kProtectedMessage, kProtectedTitle);
        return false;
    }
    DeleteDialog dialog(parent, home, current.path, current.page, current.count, settings.confirm,
                        {settings.confirmSound, settings.deletedSound});
    const bool deleted = dialog.exec() == QDialog::Accepted;
    current.count = CountRecords(current.path);
    return deleted;
}

int DeletionManager(QWidget* parent, const std::string& home, CurrentDataFile& current) {
    if (CountRecords(deletedStorePath(home)) < 1) {
        ui::messages().inform(parent, "削除データはありません。", "削除データの抹消と復活");
        return 0;
    }
    DeletionManagerDialog dialog(parent, home, current.path);
    dialog.exec();
    current.count = CountRecords(current.path);
    return dialog.restored();
}

bool switchDataFileCommand(QWidget* parent, const std::string& home, CurrentDataFile& current) {
    DataFileList list;
    std::string error;
    if (!prepareDataFileList(home, list, &error)) {
        ui::messages().warn(parent, QString::fromStdString(error), "データファイル一覧");
        return false;
    }
    const int16_t before = current.number;
    DataFileListDialog dialog(parent, home, current.number);
    const bool switched = dialog.exec() == QDialog::Accepted;
    current.number = switched ? static_cast<int16_t>(dialog.chosen()) : dialog.currentNumber();
    const bool changed = current.number != before || dialog.listChanged();
    if (changed) current.page = 0;
    settle(current, home);
    return changed;
}

void dataFileInfoCommand(QWidget* parent, const std::string& home, const CurrentDataFile& current) {
    DataFileInfoDialog dialog(parent, home, current.number);
    dialog.exec();
}

bool dataFileOrderCommand(QWidget* parent, const std::string& home, CurrentDataFile& current) {
    OrderDialog dialog(parent, home, current.number);
    dialog.exec();
    if (!dialog.orderChanged()) return false;
    current.number = dialog.currentNumber();
    current.page = 0;
    settle(current, home);
    return true;
}

bool moveCopyCommand(QWidget* parent, const std::string& home, CurrentDataFile& current) {
    MoveCopyDialog dialog(parent, home, current);
    if (dialog.recordCount() < 1) {
        ui::messages().inform(parent, "データがありません。\n終了します。", dialog.windowTitle());
        return false;
    }
    dialog.exec();
    settle(current, home);
    return dialog.carried() > 0;
}

bool mergeCommand(QWidget* parent, const std::string& home, CurrentDataFile& current) {
    MergeDialog dialog(parent, home, current.number);
    dialog.exec();
    settle(current, home);
    return dialog.completed() > 0;
}

}  // namespace tebo::store
