// SPDX-License-Identifier: GPL-3.0-or-later
// Acting on a dialog that a function under test runs modally (header only, for Qt Test
// programs and the demos, which link Qt Widgets).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace tebo::test::modal {

// What happens to the dialog once the action ran: Leave it to the action, or Reject one the
// action left open, so that a failing check inside the action fails the test instead of
// hanging it in the dialog's exec().
enum class After { Leave, Reject };

// Calls act with the first visible top-level widget of type W that match accepts, once it
// shows: polled every 5 ms while an event loop runs, so inside exec(), and once only. The
// dialog in exec() comes first, so a window of the same kind the test shows itself is not
// taken for it.
template <class W>
void whenShownWhere(std::function<bool(W*)> match, std::function<void(W*)> act,
                    After after = After::Leave) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, match, act, after] {
        QWidgetList candidates = QApplication::topLevelWidgets();
        if (QWidget* modal = QApplication::activeModalWidget()) candidates.prepend(modal);
        for (QWidget* w : candidates) {
            auto* d = qobject_cast<W*>(w);
            if (!d || !d->isVisible() || !match(d)) continue;
            timer->stop();
            timer->deleteLater();
            act(d);
            if constexpr (std::is_base_of_v<QDialog, W>) {
                if (after == After::Reject && d->isVisible()) d->reject();
            }
            return;
        }
    });
    timer->start();
}

// The first visible top-level W.
template <class W>
void whenShown(std::type_identity_t<std::function<void(W*)>> act, After after = After::Leave) {
    whenShownWhere<W>([](W*) { return true; }, std::move(act), after);
}

// The visible top-level W (a dialog unless told) of the object name ("DLG_DFLMGR").
template <class W = QDialog>
void whenShown(const QString& name, std::type_identity_t<std::function<void(W*)>> act,
               After after = After::Leave) {
    whenShownWhere<W>([name](W* w) { return w->objectName() == name; }, std::move(act), after);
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
