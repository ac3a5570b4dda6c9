// SPDX-License-Identifier: GPL-3.0-or-later
// Acting on a dialog that a function under test runs modally (header only, for Qt Test
// programs, which link Qt Widgets).
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tebo::test::modal {

// Calls act with the first visible top-level dialog of type W once it shows.
template <class W>
void whenShown(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<W*>(w);
            if (!d || !d->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(d);
            return;
        }
    });
    timer->start();
}

// Shows the window, saves its picture as DIR/NAME.png and hides it again: the demos' way of
// looking at clipped texts and misaligned fields.
inline void savePicture(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    w->hide();
}

}  // namespace tebo::test::modal
