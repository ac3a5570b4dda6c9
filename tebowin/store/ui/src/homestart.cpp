// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/homestart.h"

#include "store/recovery.h"
#include "teboutil/home.h"
#include "teboutil/ui/messages.h"

namespace tebo::store {

bool prepareHomeAtStart(QWidget* owner, const std::string& home, const QString& caption) {
    std::string error;
    if (ensureDirectory(home, &error) && recoverHome(home, &error)) return true;
    ui::messages().ask(owner, QString::fromStdString(error), caption, ui::Buttons::Ok,
                       ui::Icon::Error);
    return false;
}

}  // namespace tebo::store
