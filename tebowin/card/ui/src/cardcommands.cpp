// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/ui/cardcommands.h"

#include "base/commandids.h"
#include "card/ui/entryform.h"
#include "card/ui/familydialogs.h"
#include "card/ui/memodialog.h"

namespace tebo::card {

void setCardFeatures(store::DataCommandHandler& handler,
                     std::function<CardEnvironment()> environment, LayoutMemory& layout) {
    using Context = store::DataCommandContext;
    handler.setFeature(cmd::Register, [environment, &layout](Context& c) {
        const RegistrationResult r = RegisterRecords(c.owner, environment(), c.path, layout);
        if (r.newCurrent) c.page = static_cast<int16_t>(*r.newCurrent);
        return r.appended > 0 ? 1 : 0;
    });
    handler.setFeature(cmd::Edit, [environment, &layout](Context& c) {
        int at = c.page;
        const int written = EditRecord(c.owner, environment(), c.path, c.page, layout, &at);
        c.page = static_cast<int16_t>(at);
        return written;
    });
    handler.setFeature(cmd::Memo, [environment](Context& c) {
        return EditMemo(c.owner, environment(), c.path, c.page);
    });
    handler.setFeature(cmd::Family, [environment](Context& c) {
        return ShowFamily(c.owner, environment(), c.path, c.page);
    });
}

}  // namespace tebo::card
