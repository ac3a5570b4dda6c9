// SPDX-License-Identifier: GPL-3.0-or-later
// The six sound events: each plays the wave file named under its name in section "サウンド",
// once, without waiting and without a default sound. Nothing plays when the sound flag is off
// ("/NoWave" on the command line) or the value is empty; a file that cannot be played is
// skipped without a word.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/settings.h"

namespace tebo::frame {

// In the order of the event table, which is also the order of the rows of the sound page.
enum class SoundEvent { Startup, ExitQuestion, Exit, DeleteQuestion, Deleted, PageChanged };

inline constexpr std::array<SoundEvent, 6> kSoundEvents = {
    SoundEvent::Startup,        SoundEvent::ExitQuestion, SoundEvent::Exit,
    SoundEvent::DeleteQuestion, SoundEvent::Deleted,      SoundEvent::PageChanged};

// The setting of an event; its key is the event's name ("起動した時").
const base::SettingDef& soundSetting(SoundEvent event);

// Plays wave files. The program uses the system player (frame/ui/waveplayer.h); tests put
// their own.
class WavePlayer {
  public:
    virtual ~WavePlayer() = default;
    // wait = false: starts the sound and returns; true: returns when it has ended.
    virtual void play(const std::string& file, bool wait) = 0;
};

// A wave file as typed in the settings (cp932) to a native path; a relative name lies in the
// home directory.
std::string wavePath(const std::string& home, const std::string& stored);

// The sounds of a run: the home whose settings file names the files, the sound flag of the
// command line and the player.
class SoundEvents {
  public:
    SoundEvents(std::string home, bool soundFlag, WavePlayer& player)
        : m_home(std::move(home)), m_soundFlag(soundFlag), m_player(player) {}

    // The file the event would play now: empty when the flag is off or the value is empty.
    [[nodiscard]] std::string fileFor(SoundEvent event) const;
    // Plays the event's file without waiting.
    void play(SoundEvent event) const;

    [[nodiscard]] bool soundFlag() const { return m_soundFlag; }
    [[nodiscard]] const std::string& home() const { return m_home; }
    [[nodiscard]] WavePlayer& player() const { return m_player; }

  private:
    std::string m_home;
    bool m_soundFlag;
    WavePlayer& m_player;
};

// The program's sound events, set by the main window once it has them (nullptr: silence).
// Code far from the main window plays its events through PlaySoundEvent.
void setSoundEvents(const SoundEvents* events);
void PlaySoundEvent(SoundEvent event);

}  // namespace tebo::frame
