// SPDX-License-Identifier: GPL-3.0-or-later
// The data-command handler: the card view's data commands with the file being shown, its
// current page and record count. It moves the page itself, hands the other commands to the
// features that registered for them, and answers which follow-ups the caller must do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tebo::store {

struct DataCommandContext {
    std::string path;  // the data file or work file being shown
    int16_t& page;
    int16_t& count;
};

struct FollowUp {
    bool handled = false;       // the command is a data command of a present feature
    bool refreshTitle = false;  // command 216, then the redraw
    bool redraw = false;        // command 167
    bool pageChanged = false;   // the page differs from before: the "ページ変更" sound
};

// The follow-ups the command asks for, whether or not a feature handles it yet.
FollowUp followUpOf(int command);

class DataCommandHandler {
  public:
    using Feature = std::function<void(DataCommandContext&)>;

    // A feature registers the data commands it carries out.
    void setFeature(int command, Feature feature);
    bool hasFeature(int command) const;

    // Carries out the command. Commands without a present feature are ignored (handled false).
    FollowUp dispatch(int command, DataCommandContext& context) const;

  private:
    std::map<int, Feature> m_features;
};

}  // namespace tebo::store
