// SPDX-License-Identifier: GPL-3.0-or-later
// The data-command handler: every command that works on one data file (or a work file) and
// the record shown from it is a function of one context: the file, its page and record count,
// and the window that runs it. The handler moves the page itself, hands the other commands to
// the features that registered for them, and answers the follow-ups of the follow-up table, so
// the main window, a group window or a list runs any of them on its own file alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/followups.h"
#include "store/shownrecord.h"

class QWidget;

namespace tebo::store {

struct DataCommandContext {
    std::string path;          // the data file or work file being shown
    int16_t& page;             // the record shown; a command may move it
    int16_t& count;            // its records; a command that adds or drops records sets it
    QWidget* owner = nullptr;  // the window that runs the command: its dialogs open over it
    // What the window shows at page, as it drew it. Commands on the record shown run only
    // while the file still holds it there (nullptr: the caller shows no card, nothing checked).
    const ShownRecord* shown = nullptr;
};

struct DataCommandResult {
    bool handled = false;      // a data command with a present feature, or a page movement
    int answer = 0;            // what the feature answered (1: its dialog was closed with OK)
    bool pageChanged = false;  // the page differs from before: the "ページ変更" sound
    base::FollowUp followUp;   // what the caller does next (page 0 is already done)
    // The record shown was no longer at its index: the command did not run, page and count
    // now say where it is (or the nearest record), and the caller refreshes the title and the
    // card and then tells the user kShownRecordChangedMessage.
    bool stale = false;
};

// Whether the command works on the record shown (edit, delete, memo, family, the clipboard,
// the image, a mail document, the biorhythm, dialling, sorting, an extension application or a
// configured program started on it).
bool actsOnShownRecord(int command);

// The check made before such a command: when the context shows a record that is no longer at
// its page, finds it again (or clamps the page), recounts, and answers the stale result with
// the title refresh and the redraw; nothing when the command may go on.
std::optional<DataCommandResult> refreshIfStale(DataCommandContext& context);

class DataCommandHandler {
  public:
    // Carries out the command on the context; answers 1 when its dialog was closed with OK.
    using Feature = std::function<int(DataCommandContext&)>;

    // A feature registers the data commands it carries out.
    void setFeature(int command, Feature feature);
    bool hasFeature(int command) const;

    // Carries out the command. Commands without a present feature are ignored (handled false).
    // A command on the record shown is refused with the stale result when the file no longer
    // holds that record at the page (see refreshIfStale).
    DataCommandResult dispatch(int command, DataCommandContext& context) const;

  private:
    std::map<int, Feature> m_features;
};

}  // namespace tebo::store
