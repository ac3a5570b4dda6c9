// SPDX-License-Identifier: GPL-3.0-or-later
// The wave player of the running program: the sound events played on the audio device.
#pragma once

#include <memory>

#include "frame/sound.h"

namespace tebo::frame {

// Plays through the library's PLAYWAVE: nothing is heard where no device exists or the file
// cannot be played, and a wait never outlasts the sound. Needs a running application object.
std::unique_ptr<WavePlayer> makeSystemWavePlayer();

}  // namespace tebo::frame
