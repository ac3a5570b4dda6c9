// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ui/viewcommands.h"

#include "base/commandids.h"
#include "views/ui/listdisplay.h"
#include "views/ui/listview.h"
#include "views/ui/viewframe.h"

namespace tebo::views {

void setViewFeatures(store::DataCommandHandler& handler, ViewServices services) {
    handler.setFeature(cmd::ListDisplay, [services](store::DataCommandContext& c) {
        return ListDisplay(c.owner, services.home, c.path, c.page);
    });
    handler.setFeature(cmd::IndexView, [services](store::DataCommandContext& c) {
        return runView(services, Grouping::Kana, c);
    });
    handler.setFeature(cmd::CategoryView, [services](store::DataCommandContext& c) {
        return runView(services, Grouping::Category, c);
    });
    handler.setFeature(cmd::ListView,
                       [services](store::DataCommandContext& c) { return ListView(services, c); });
}

}  // namespace tebo::views
