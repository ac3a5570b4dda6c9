// SPDX-License-Identifier: GPL-3.0-or-later
// What the views' window tests share: a home with a data file, the services of the views
// with a data-command handler of the test's own, and acting once the event loop runs.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "base/settings.h"
#include "card/layout.h"
#include "card/ui/cardview.h"
#include "store/datafile.h"
#include "testsupport/records.h"
#include "testsupport/testsupport.h"
#include "views/ui/viewservices.h"

namespace tebo::views::test {

struct ViewHome {
    tebo::test::ScratchDir dir;
    std::string data = dir.file("TEBO01.DAT");
    store::DataCommandHandler handler;
    card::LayoutMemory layout;
    ViewServices services;

    ViewHome() {
        card::LoadLayout(dir.path(), layout);
        services = {dir.path(),
                    &handler,
                    &layout,
                    [] { return card::cardLook(base::DisplaySettings{}); },
                    [] { return std::string("test"); },
                    [this] {
                        return apps::AppsEnvironment{dir.path(), 0, dir.path(), {}};
                    }};
        tebo::test::writeBytes(data, "");
    }
    // Appends the record with the signature every record of a data file has.
    void add(const store::Record& r) {
        (void)store::AppendRecord(data, tebo::test::RecordBuilder(r).signature());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        (void)store::forEachRecord(data, [&](int, const store::Record& r) {
            out.push_back(tebo::test::textOf(r, "名前"));
            return true;
        });
        return out;
    }
};

// Calls act with the first visible top-level window of type W once it shows (a nested loop
// runs it; timers also run while a window is being prepared, before it shows).
template <class W>
void whenShown(std::function<void(W*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<W*>(w);
            if (!window || !window->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            act(window);
            return;
        }
    });
    poll->start();
}

// Saves a picture of the window into $TEBO_SHOTS, when it is set, for looking at it.
inline void saveShot(QWidget* window, const char* name) {
    const QByteArray dir = qgetenv("TEBO_SHOTS");
    if (!dir.isEmpty()) window->grab().save(QString::fromUtf8(dir + "/" + name + ".png"));
}

}  // namespace tebo::views::test
