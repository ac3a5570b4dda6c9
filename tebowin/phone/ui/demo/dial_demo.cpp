// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the dial box and the phone book's dial box of a card with three numbers and saves a
// picture of each into a directory: dial_demo DIR. For looking at clipped texts and the layout.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "phone/ui/dialdialogs.h"
#include "phone/ui/phonebookdialogs.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

using namespace tebo;
using namespace tebo::phone;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    ui::registerFontSubstitutions();
    QTemporaryDir home;
    store::Record record;
    record.setText(store::field::kName, sjis::lit("山田太郎"));
    for (const auto& [kind, number] :
         {std::pair{kHome, "03-1234-5678"}, std::pair{kMobile, "090-1234-567"},
          std::pair{kExtension, "1234"}})
        record.setText(*kindDef(kind).number, number);
    DialBox box(nullptr, home.path().toStdString(), record, {1, 0, 2});
    box.responses()->addItem(QStringLiteral("OK"));
    box.show();
    QApplication::processEvents();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    box.grab().save(out.filePath(QStringLiteral("DLG_TELFON.png")));
    PhoneDialBox phoneBox(nullptr, home.path().toStdString(), record, kExtension, {1, 0, 2});
    phoneBox.show();
    QApplication::processEvents();
    phoneBox.grab().save(out.filePath(QStringLiteral("DLG_TELEGO.png")));
    return 0;
}
