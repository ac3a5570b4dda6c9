// SPDX-License-Identifier: GPL-3.0-or-later
// Page movement and the follow-ups of the data-command handler.
#include <gtest/gtest.h>

#include "base/commandids.h"
#include "store/datacommands.h"

using namespace tebo::store;
namespace cmd = tebo::cmd;

TEST(DataCommands, PageMovement) {
    struct Case {
        int command;
        int16_t count, before, after;
    } cases[] = {
        {cmd::NextPage, 3, 1, 2}, {cmd::NextPage, 3, 2, 2},  {cmd::PrevPage, 3, 1, 0},
        {cmd::PrevPage, 3, 0, 0}, {cmd::FirstPage, 3, 2, 0}, {cmd::LastPage, 3, 0, 2},
        {cmd::NextPage, 0, 0, 0},
    };
    DataCommandHandler handler;
    for (const auto& c : cases) {
        int16_t page = c.before, count = c.count;
        DataCommandContext context{"A.DAT", page, count};
        const FollowUp f = handler.dispatch(c.command, context);
        EXPECT_EQ(page, c.after) << c.command << " from " << c.before;
        EXPECT_TRUE(f.handled);
        EXPECT_TRUE(f.redraw);
        EXPECT_EQ(f.pageChanged, c.before != c.after);  // the page sound only on a real move
    }
}

TEST(DataCommands, FollowUpsAndAbsentFeatures) {
    DataCommandHandler handler;
    int16_t page = 0, count = 5;
    DataCommandContext context{"A.DAT", page, count};
    EXPECT_FALSE(handler.dispatch(cmd::Delete, context).handled);  // not present yet: ignored
    int calls = 0;
    handler.setFeature(cmd::Delete, [&](DataCommandContext& c) {
        ++calls;
        --c.count;
        c.page = 4;
    });
    const FollowUp f = handler.dispatch(cmd::Delete, context);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.handled && f.refreshTitle && f.redraw && f.pageChanged);
    EXPECT_EQ(count, 4);
    handler.setFeature(cmd::Family, [](DataCommandContext&) {});
    const FollowUp family = handler.dispatch(cmd::Family, context);
    EXPECT_TRUE(family.handled);
    EXPECT_FALSE(family.redraw || family.refreshTitle);
    EXPECT_TRUE(followUpOf(cmd::Memo).redraw);
    EXPECT_FALSE(followUpOf(cmd::Memo).refreshTitle);
}
