// SPDX-License-Identifier: GPL-3.0-or-later
// Page movement and the follow-ups of the data-command handler.
#include <gtest/gtest.h>

#include "base/commandids.h"
#include "store/datacommands.h"

using namespace tebo::store;
namespace cmd = tebo::cmd;

// The handler moves the page through the context, so the test reads the result from its own local
// variable. The cases cover a move, a stop at either end and an empty file, where page 0 stays 0.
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
        const DataCommandResult f = handler.dispatch(c.command, context);
        EXPECT_EQ(page, c.after) << c.command << " from " << c.before;
        EXPECT_TRUE(f.handled);
        // A redraw is asked for even when the page stays put, for example NextPage on page 2 of 3.
        EXPECT_TRUE(f.followUp.redraw);
        EXPECT_EQ(f.pageChanged, c.before != c.after);  // the page sound only on a real move
    }
}

TEST(DataCommands, FollowUpsAndAbsentFeatures) {
    DataCommandHandler handler;
    int16_t page = 0, count = 5;
    DataCommandContext context{"A.DAT", page, count};
    EXPECT_FALSE(handler.dispatch(cmd::Delete, context).handled);  // not present yet: ignored
    int calls = 0;
    // The feature changes page and count through the context and reports neither change. The
    // handler has to notice by itself that the page went from 0 to 4 for pageChanged to be true.
    handler.setFeature(cmd::Delete, [&](DataCommandContext& c) {
        ++calls;
        --c.count;
        c.page = 4;
        return 1;
    });
    const DataCommandResult f = handler.dispatch(cmd::Delete, context);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.handled && f.followUp.refreshTitle && f.followUp.redraw && f.pageChanged);
    EXPECT_EQ(count, 4);
    // The same answer of 1 brings no follow-up here, so what follows depends on the command and
    // not on the answer alone.
    handler.setFeature(cmd::Family, [](DataCommandContext&) { return 1; });
    const DataCommandResult family = handler.dispatch(cmd::Family, context);
    EXPECT_TRUE(family.handled);
    EXPECT_EQ(family.followUp, tebo::base::FollowUp{});
}

TEST(DataCommands, AConditionalFollowUpWaitsForTheAnswerAndPageZeroIsDoneHere) {
    // The data-file order's follow-ups (page 0, title, redraw) come only when it answered 1.
    DataCommandHandler handler;
    int answer = 2;
    // The answer is captured by reference, so the assignment further down changes what the same
    // feature returns on the second dispatch.
    handler.setFeature(cmd::DataFileOrder, [&](DataCommandContext&) { return answer; });
    int16_t page = 3, count = 5;
    DataCommandContext context{"A.DAT", page, count};
    DataCommandResult r = handler.dispatch(cmd::DataFileOrder, context);
    EXPECT_EQ(r.answer, 2);
    EXPECT_EQ(r.followUp, tebo::base::FollowUp{});
    // The page must still be 3 here, or the later move to 0 would prove nothing about the answer.
    EXPECT_EQ(page, 3);
    answer = 1;
    r = handler.dispatch(cmd::DataFileOrder, context);
    EXPECT_TRUE(r.followUp.pageZero && r.followUp.refreshTitle && r.followUp.redraw);
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(r.pageChanged);
}
