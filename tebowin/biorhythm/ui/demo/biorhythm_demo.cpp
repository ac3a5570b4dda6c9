// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the biorhythm box at two widths and the base-date box, and saves a picture of each
// into a directory: biorhythm_demo DIR. For looking at the curves and clipped texts.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "biorhythm/ui/biorhythmdialogs.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

using namespace tebo;
using namespace tebo::biorhythm;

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
    ui::registerFontSubstitutions();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    const Person person{sjis::lit("山田太郎"), {1990, 5, 10}};
    BiorhythmDialog box(nullptr, home.path().toStdString(), person, {2026, 3, 15});
    box.resize(520, 300);
    save(&box, out, "DLG_BIORZM");
    box.resize(900, 360);
    box.setBaseDate(person.birth);  // d = 0: all three start on the axis
    save(&box, out, "DLG_BIORZM-wide");
    BaseDateDialog date(nullptr, home.path().toStdString(), {2026, 3, 15});
    save(&date, out, "DLG_HIDZKE");
    return 0;
}
