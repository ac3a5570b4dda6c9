// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ui/viewcommands.h"

#include <memory>
#include <utility>

#include "base/commandids.h"
#include "base/settings.h"
#include "views/ui/listdisplay.h"
#include "views/ui/listview.h"
#include "views/ui/viewframe.h"

namespace tebo::views {

void setViewFeatures(store::DataCommandHandler& handler, ViewServices services) {
    // The group files killed views left are counted now, before the program's start clears the
    // work directory of every dead process's files, so the next view can say they were there.
    auto stale = std::make_shared<int>(removeStaleGroupFiles(base::workDirectory(services.home)));
    handler.setFeature(cmd::ListDisplay, [services](store::DataCommandContext& c) {
        return ListDisplay(c.owner, services.home, c.path, c.page);
    });
    handler.setFeature(cmd::IndexView, [services, stale](store::DataCommandContext& c) {
        return runView(services, Grouping::Kana, c, std::exchange(*stale, 0));
    });
    handler.setFeature(cmd::CategoryView, [services, stale](store::DataCommandContext& c) {
        return runView(services, Grouping::Category, c, std::exchange(*stale, 0));
    });
    handler.setFeature(cmd::ListView,
                       [services](store::DataCommandContext& c) { return ListView(services, c); });
}

}  // namespace tebo::views
