// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's command routing and its menu preparation rules.
#include "frame/dispatcher.h"

#include <algorithm>

#include "base/commandids.h"
#include "frame/commands.h"

namespace tebo::frame {

Dispatcher::Dispatcher(store::CurrentDataFile& current, const store::DataCommandHandler& data)
    : m_current(current), m_data(data) {}

void Dispatcher::setWindowCommand(int command, WindowCommand run) {
    m_window[command] = std::move(run);
}

bool Dispatcher::hasWindowCommand(int command) const { return m_window.count(command) > 0; }

DispatchResult Dispatcher::dispatch(int command) {
    if (auto it = m_window.find(command); it != m_window.end()) {
        // Copy: the command may replace its own entry while it runs.
        const WindowCommand run = it->second;
        const int answer = run();
        followUp(command, answer, nullptr);
        return {Route::Window, answer};
    }
    if (command >= cmd::FirstExtensionApp) {
        if (m_extensions && m_extensions(command)) return {Route::Extension, 0};
        return {};
    }
    store::DataCommandContext context{m_current.path, m_current.page, m_current.count};
    const store::FollowUp f = m_data.dispatch(command, context);
    if (!f.handled) return {};
    if (f.pageChanged && m_pageChanged) m_pageChanged();
    followUp(command, 1, &f);
    return {Route::Data, 0};
}

void Dispatcher::followUp(int command, int answer, const store::FollowUp* data) {
    bool pageZero = false, title = false, redraw = false, posted = false, apply = false;
    if (const CommandDef* def = findCommand(command);
        def && (!def->afterOnlyWhenAccepted || answer == 1)) {
        switch (def->after) {
            case After::Nothing:
                break;
            case After::Redraw:
                redraw = true;
                break;
            case After::Title:
                title = redraw = true;
                break;
            case After::PageZeroTitle:
                pageZero = title = redraw = true;
                break;
            case After::PostedRedraw:
                posted = true;
                break;
            case After::ApplyDisplay:
                apply = true;
                break;
        }
    }
    // The data-command handler answers for the commands of its features too.
    if (data) {
        title = title || data->refreshTitle;
        redraw = redraw || data->refreshTitle || data->redraw;
    }
    if (pageZero) m_current.page = 0;
    if (apply && m_applyDisplay) m_applyDisplay();
    if (title) dispatch(cmd::RefreshTitle);
    if (redraw) dispatch(cmd::Redraw);
    if (posted && m_post) m_post(cmd::Redraw);
}

namespace {

// Data commands that make no sense without a record: grayed while the file is empty.
constexpr int kNeedRecords[] = {
    cmd::Search,       cmd::Edit,         cmd::Delete,
    cmd::Sort,         cmd::MoveCopy,     cmd::CopyToClipboard,
    cmd::FirstPage,    cmd::PrevReading,  cmd::NextPage,
    cmd::PrevPage,     cmd::NextReading,  cmd::LastPage,
    cmd::CategoryView, cmd::IndexView,    cmd::ListDisplay,
    cmd::ListView,     cmd::Memo,         cmd::Family,
    cmd::Biorhythm,    cmd::Image,        cmd::Dial,
    cmd::PhoneBook,    cmd::MailDocument, cmd::CategoryComments,
};

}  // namespace

bool commandEnabled(int command, const MenuState& state) {
    if (command == cmd::ClearClipboard) return state.clipboardHasRecord;
    if (command == cmd::ButtonSettings) return state.controlBarShown;
    if (std::find(std::begin(kNeedRecords), std::end(kNeedRecords), command) !=
        std::end(kNeedRecords))
        return state.count > 0;
    return true;
}

bool commandChecked(int command, const MenuState& state) {
    return command == cmd::ToggleControlBar && state.controlBarShown;
}

}  // namespace tebo::frame
