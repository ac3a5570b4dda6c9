// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cstdint>

namespace tebo::ui {
namespace {

// Time for the sound to load and for the device to report its end, beyond its own length:
// a device that never reports must not keep the sound object or a waiting caller forever.
constexpr std::chrono::milliseconds kGrace{5000};

uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

}  // namespace

std::optional<std::chrono::milliseconds> waveDuration(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    char riff[12];
    if (file.read(riff, 12) != 12 || QByteArray(riff, 4) != "RIFF" ||
        QByteArray(riff + 8, 4) != "WAVE")
        return std::nullopt;
    uint32_t byteRate = 0;
    // Walks the chunks to "fmt " (its byte rate) and "data" (its size).
    for (;;) {
        char chunk[8];
        if (file.read(chunk, 8) != 8) return std::nullopt;
        const uint32_t size = le32(chunk + 4);
        const QByteArray id(chunk, 4);
        if (id == "fmt ") {
            char fmt[16];
            if (size < 16 || file.read(fmt, 16) != 16) return std::nullopt;
            byteRate = le32(fmt + 8);
            const qint64 rest = static_cast<qint64>(size) - 16 + (size & 1);
            if (file.skip(rest) != rest) return std::nullopt;
        } else if (id == "data") {
            if (byteRate == 0) return std::nullopt;
            return std::chrono::milliseconds(static_cast<int64_t>(size) * 1000 / byteRate);
        } else {
            const qint64 rest = static_cast<qint64>(size) + (size & 1);
            if (file.skip(rest) != rest) return std::nullopt;
        }
    }
}

}  // namespace tebo::ui

void PLAYWAVE(const QString& file, int wait) {
    if (wait != 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto length = tebo::ui::waveDuration(file);
    if (length && !QMediaDevices::audioOutputs().isEmpty()) {
        const auto limit = *length + tebo::ui::kGrace;
        // Parented to the application, so it outlives a call that does not wait; it removes
        // itself when the sound is over, fails, or the limit passes.
        auto* effect = new QSoundEffect(qApp);
        QEventLoop loop;
        QPointer<QEventLoop> waiting = wait != 0 ? &loop : nullptr;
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
        QTimer::singleShot(limit, effect, over);
        effect->setSource(QUrl::fromLocalFile(file));
        if (wait != 0 && effect->status() != QSoundEffect::Error)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (wait == 1) QApplication::restoreOverrideCursor();
}
