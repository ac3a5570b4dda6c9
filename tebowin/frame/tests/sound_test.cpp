// SPDX-License-Identifier: GPL-3.0-or-later
// Which wave file a sound event plays, and when nothing plays.
#include "frame/sound.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

namespace tebo::frame {
namespace {

class RecordingPlayer : public WavePlayer {
  public:
    void play(const std::string& file, bool wait) override { played.emplace_back(file, wait); }
    std::vector<std::pair<std::string, bool>> played;
};

const char* const kEventNames[] = {"起動した時", "終了の確認", "終了する時",
                                   "削除の確認", "削除した時", "ページ変更"};

TEST(SoundEvents, EachEventPlaysItsOwnFileWithoutWaiting) {
    test::ScratchDir home;
    std::string ini = "[サウンド]\r\n";
    for (const char* name : kEventNames) ini += std::string(name) + "=/snd/" + name + ".wav\r\n";
    test::writeBytes(home.file("TEBOWIN.INI"), sjis::lit(ini));

    RecordingPlayer player;
    const SoundEvents events(home.path(), true, player);
    for (size_t i = 0; i < kSoundEvents.size(); ++i) {
        events.play(kSoundEvents[i]);
        ASSERT_EQ(player.played.size(), i + 1);
        EXPECT_EQ(player.played.back().first, std::string("/snd/") + kEventNames[i] + ".wav");
        EXPECT_FALSE(player.played.back().second);
    }
}

TEST(SoundEvents, SilentWithoutTheFlagOrAFile) {
    test::ScratchDir home;
    test::writeBytes(home.file("TEBOWIN.INI"),
                     sjis::lit("[サウンド]\r\n起動した時=chime.wav\r\n削除した時=\r\n"));
    RecordingPlayer player;

    const SoundEvents silenced(home.path(), false, player);  // "/NoWave"
    silenced.play(SoundEvent::Startup);
    EXPECT_TRUE(player.played.empty());

    const SoundEvents events(home.path(), true, player);
    events.play(SoundEvent::Deleted);      // empty value
    events.play(SoundEvent::PageChanged);  // no key
    EXPECT_TRUE(player.played.empty());

    // A name without a directory is looked for in the home directory.
    events.play(SoundEvent::Startup);
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].first, home.file("chime.wav"));
}

TEST(SoundEvents, PlaySoundEventGoesToTheProgramsEvents) {
    test::ScratchDir home;
    test::writeBytes(home.file("TEBOWIN.INI"), sjis::lit("[サウンド]\r\nページ変更=/p.wav\r\n"));
    RecordingPlayer player;
    const SoundEvents events(home.path(), true, player);

    PlaySoundEvent(SoundEvent::PageChanged);  // none set yet: silence
    setSoundEvents(&events);
    PlaySoundEvent(SoundEvent::PageChanged);
    setSoundEvents(nullptr);
    PlaySoundEvent(SoundEvent::PageChanged);
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].first, "/p.wav");
}

}  // namespace
}  // namespace tebo::frame
