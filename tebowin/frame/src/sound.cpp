// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/sound.h"

#include <QFileInfo>

#include "teboutil/home.h"
#include "teboutil/sjis.h"

namespace tebo::frame {

namespace {

const SoundEvents* g_events = nullptr;

}  // namespace

const base::SettingDef& soundSetting(SoundEvent event) {
    switch (event) {
        case SoundEvent::Startup:
            return base::setting::kSoundStartup;
        case SoundEvent::ExitQuestion:
            return base::setting::kSoundExitQuestion;
        case SoundEvent::Exit:
            return base::setting::kSoundExit;
        case SoundEvent::DeleteQuestion:
            return base::setting::kSoundDeleteQuestion;
        case SoundEvent::Deleted:
            return base::setting::kSoundDeleted;
        case SoundEvent::PageChanged:
            break;
    }
    return base::setting::kSoundPageChanged;
}

std::string wavePath(const std::string& home, const std::string& stored) {
    const std::string path = sjis::toUtf8Lossy(stored);
    if (path.empty() || path.front() == '/') return path;
    return joinPath(home, path);
}

std::string SoundEvents::fileFor(SoundEvent event) const {
    if (!m_soundFlag) return {};
    return wavePath(m_home, base::readSetting(m_home, soundSetting(event)));
}

void SoundEvents::play(SoundEvent event) const {
    const std::string file = fileFor(event);
    if (!file.empty()) m_player.play(file, false);
}

void setSoundEvents(const SoundEvents* events) { g_events = events; }

void PlaySoundEvent(SoundEvent event) {
    if (g_events) g_events->play(event);
}

}  // namespace tebo::frame
