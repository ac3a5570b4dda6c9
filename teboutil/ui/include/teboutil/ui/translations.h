// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (file dialogs, standard buttons, context menus) in Japanese, whatever the
// desktop's language: the suite speaks Japanese throughout.
#pragma once

class QCoreApplication;

namespace tebo::ui {

// Loads Qt's Japanese translations into the application when they are installed; without
// them Qt's texts stay as they are. Returns whether they were loaded.
bool installQtJapanese(QCoreApplication& app);

}  // namespace tebo::ui
