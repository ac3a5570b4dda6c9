// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ui/waveplayer.h"

#include "teboutil/ui/sound.h"

namespace tebo::frame {
namespace {

class SystemWavePlayer : public WavePlayer {
  public:
    void play(const std::string& file, bool wait) override {
        PLAYWAVE(QString::fromStdString(file), wait ? 1 : 0);
    }
};

}  // namespace

std::unique_ptr<WavePlayer> makeSystemWavePlayer() { return std::make_unique<SystemWavePlayer>(); }

}  // namespace tebo::frame
