// SPDX-License-Identifier: GPL-3.0-or-later
// Shows TEBOZIP's dialogs on a few entries and saves a picture of each into a directory:
// zipui_demo DIR. For looking at clipped texts and misaligned columns.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "teboutil/sjis.h"
#include "tebozip/ui/zipdialogs.h"

using namespace tebo;
using namespace tebo::zip;

namespace {

void save(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    w->hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    ZipSession session;
    session.settingsFile = home.path().toStdString() + "/TEBOWIN.INI";
    session.dictionaryPath = home.path().toStdString() + "/TEBO@ZDD.DAT";
    session.maintenancePath = maintenancePathFor(session.dictionaryPath);
    const char* const rows[][2] = {{"100-0001", "東京都千代田区千代田"},
                                   {"530-0001", "大阪府大阪市北区梅田"},
                                   {"060-0042", "北海道札幌市中央区大通西"},
                                   {"900-0001", "沖縄県那覇市港町"},
                                   {"A12", "英字で始まる番号"}};
    Entries entries;
    for (const auto& r : rows) entries.push_back(makeEntry(r[0], sjis::lit(r[1]), 1, 3));
    if (!writeEntries(session.maintenancePath, entries)) return 1;
    session.lastSearch = sjis::lit("千代田");

    ZipManager manager(nullptr, session);
    save(&manager, out, "DLG_ZIPMGR");
    EntryDialog entry(nullptr, session.settingsFile, QStringLiteral("修正"));
    entry.setTexts(entries[0]);
    save(&entry, out, "DLG_ZIPREG");
    SearchDialog search(nullptr, session, nullptr);
    save(&search, out, "DLG_ZIPSEA");
    DeleteDialog erase(nullptr, session);
    save(&erase, out, "DLG_ZIPDEL");
    SearchDialog allHits(nullptr, session, erase.list()->selectionModel());
    save(&allHits, out, "DLG_ZIPSEA_all");
    ConversionDialog conversion(nullptr, session);
    conversion.fileEdit()->setText(QStringLiteral("ZIP.CSV"));
    save(&conversion, out, "DLG_ZIPCNV");
    SortDialog sort(nullptr, session);
    save(&sort, out, "DLG_ZIPSOR");
    PathFailureDialog failure(nullptr, session.settingsFile, 0x400A);
    save(&failure, out, "DLG_DDENOT");
    return 0;
}
