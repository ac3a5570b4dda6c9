// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/programicon.h"

#include <QApplication>
#include <QFile>

#include "teboutil/ui/fonts.h"

namespace tebo::ui {

QIcon programIcon(const QString& program) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(program.toLower());
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

void identifyProgram(const QString& program) {
    QCoreApplication::setApplicationName(program);
    QGuiApplication::setDesktopFileName(program.toLower());
    QApplication::setWindowIcon(programIcon(program));
    useSuiteFont();
}

}  // namespace tebo::ui
