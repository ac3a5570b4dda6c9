// SPDX-License-Identifier: GPL-3.0-or-later
// Acting on a dialog that a function under test runs modally.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tebo::card::modal {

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

}  // namespace tebo::card::modal
