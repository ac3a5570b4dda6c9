// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/datacommands.h"

#include "base/commandids.h"

namespace tebo::store {

FollowUp followUpOf(int command) {
    FollowUp f;
    switch (command) {
        case cmd::PrevPage:
        case cmd::NextPage:
        case cmd::FirstPage:
        case cmd::LastPage:
        case cmd::Search:
        case cmd::ListDisplay:
        case cmd::NextReading:
        case cmd::PrevReading:
        case cmd::ExtensionApps:
        case cmd::Memo:
        case cmd::Edit:
        case cmd::CommunicationProgram:
        case cmd::Browser:
        case cmd::MailProgram:
            f.redraw = true;
            break;
        case cmd::DeletionManager:
        case cmd::TextConversion:
        case cmd::MoveCopy:
        case cmd::Delete:
            f.refreshTitle = true;
            f.redraw = true;
            break;
        default:
            break;
    }
    return f;
}

void DataCommandHandler::setFeature(int command, Feature feature) {
    m_features[command] = std::move(feature);
}

bool DataCommandHandler::hasFeature(int command) const { return m_features.count(command) > 0; }

FollowUp DataCommandHandler::dispatch(int command, DataCommandContext& c) const {
    const int16_t before = c.page;
    bool handled = true;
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
            if (it == m_features.end()) {
                handled = false;
                break;
            }
            it->second(c);
        }
    }
    if (!handled) return {};
    FollowUp f = followUpOf(command);
    f.handled = true;
    f.pageChanged = c.page != before;
    return f;
}

}  // namespace tebo::store
