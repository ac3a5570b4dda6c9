// SPDX-License-Identifier: GPL-3.0-or-later
// Playing wave files: without a default sound, a file that cannot be played is skipped without
// a word, and where there is no audio device nothing is heard and nothing waits.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace tebo::ui {

// The playing time of a RIFF WAVE file from its header; nullopt when the file is no wave file.
std::optional<std::chrono::milliseconds> waveDuration(const QString& path);

}  // namespace tebo::ui

// wait 0: starts the sound and returns. Otherwise plays it to the end under the hourglass,
// which is taken away afterwards when wait is 1 and left for the caller
// (QApplication::restoreOverrideCursor) otherwise. Needs a running application object.
void PLAYWAVE(const QString& file, int wait);
