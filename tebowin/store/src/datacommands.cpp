// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datacommands.h"

#include "base/commandids.h"

namespace tebo::store {

void DataCommandHandler::setFeature(int command, Feature feature) {
    m_features[command] = std::move(feature);
}

bool DataCommandHandler::hasFeature(int command) const { return m_features.count(command) > 0; }

DataCommandResult DataCommandHandler::dispatch(int command, DataCommandContext& c) const {
    const int16_t before = c.page;
    DataCommandResult r;
    r.answer = 1;
    switch (command) {
        case cmd::PrevPage:
            if (c.page > 0) --c.page;
            break;
        case cmd::NextPage:
            if (c.page < c.count - 1) ++c.page;
            break;
        case cmd::FirstPage:
            c.page = 0;
            break;
        case cmd::LastPage:
            c.page = static_cast<int16_t>(c.count - 1);
            break;
        default: {
            auto it = m_features.find(command);
            if (it == m_features.end()) return {};
            r.answer = it->second(c);
        }
    }
    r.handled = true;
    r.followUp = base::followUpOf(command, r.answer);
    if (r.followUp.pageZero) c.page = 0;
    r.pageChanged = c.page != before;
    return r;
}

}  // namespace tebo::store
