// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the layout editor on a new home and each of its dialogs, and saves a picture of each
// into a directory: lay_demo DIR. For looking at clipped texts and misaligned fields.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include "tebolay/ui/canvas.h"
#include "tebolay/ui/dialogs.h"
#include "tebolay/ui/itemwindow.h"
#include "tebolay/ui/mainwindow.h"
#include "teboutil/ui/fonts.h"

using namespace tebo;
using namespace tebo::lay;

namespace {

void save(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    const std::string h = home.path().toStdString();
    ui::registerFontSubstitutions();

    MainWindow window(h);
    (void)window.startUp();
    window.resize(1000, 700);
    Canvas* canvas = window.canvas();
    canvas->setCurrent(12);
    save(&window, out, "editor");

    ItemWindow* item = canvas->itemWindow(12);
    PropertySheet sheet(&window, h, canvas->table().item(12), canvas->metrics(),
                        QRect(item->mapToGlobal(QPoint(0, 0)), item->size()));
    save(&sheet, out, "property_sheet");
    ItemList list(
        &window, h, canvas->table(), [](int) {}, [] {});
    save(&list, out, "item_list");
    GridDialog grid(&window, h, canvas->grid(), canvas->metrics());
    save(&grid, out, "grid");
    VersionBox version(&window, h, "ＭＳ ゴシック", 10);
    save(&version, out, "version");
    return 0;
}
