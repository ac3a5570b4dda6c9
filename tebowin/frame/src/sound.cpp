// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/sound.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "teboutil/home.h"
#include "teboutil/sjis.h"

namespace tebo::frame {

namespace {

const SoundEvents* g_events = nullptr;

// The longest a sound played while the user waits may hold the program; a device that never
// reports the end must not freeze the dialog.
constexpr int kLongestWaitMs = 10 * 60 * 1000;

class SystemWavePlayer : public WavePlayer {
  public:
    void play(const std::string& file, bool wait) override {
        const QString path = QString::fromStdString(file);
        if (!QFileInfo(path).isFile() || QMediaDevices::defaultAudioOutput().isNull()) return;

        // One effect per sound, so sounds may overlap; each removes itself when it is over.
        auto* effect = new QSoundEffect;
        QEventLoop loop;
        // Guarded, so an effect that outlives a wait that gave up cannot reach the gone loop.
        QPointer<QEventLoop> waiting = wait ? &loop : nullptr;
        const auto over = [effect, waiting] {
            if (waiting) waiting->quit();
            effect->deleteLater();
        };
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, over] {
            if (effect->status() == QSoundEffect::Ready)
                effect->play();
            else if (effect->status() == QSoundEffect::Error)
                over();
        });
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, over] {
            if (!effect->isPlaying()) over();
        });
        effect->setSource(QUrl::fromLocalFile(path));
        if (!wait) return;
        if (effect->status() == QSoundEffect::Error) return;
        QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

}  // namespace

const SettingDef& soundSetting(SoundEvent event) {
    switch (event) {
        case SoundEvent::Startup:
            return setting::kSoundStartup;
        case SoundEvent::ExitQuestion:
            return setting::kSoundExitQuestion;
        case SoundEvent::Exit:
            return setting::kSoundExit;
        case SoundEvent::DeleteQuestion:
            return setting::kSoundDeleteQuestion;
        case SoundEvent::Deleted:
            return setting::kSoundDeleted;
        case SoundEvent::PageChanged:
            break;
    }
    return setting::kSoundPageChanged;
}

std::unique_ptr<WavePlayer> makeSystemWavePlayer() { return std::make_unique<SystemWavePlayer>(); }

std::string wavePath(const std::string& home, const std::string& stored) {
    const std::string path = sjis::toUtf8Lossy(stored);
    if (path.empty() || path.front() == '/') return path;
    return joinPath(home, path);
}

std::string SoundEvents::fileFor(SoundEvent event) const {
    if (!m_soundFlag) return {};
    return wavePath(m_home, readSetting(m_home, soundSetting(event)));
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
