// SPDX-License-Identifier: GPL-3.0-or-later
// The face names stored in settings files ("System", "ＭＳ 明朝", ...) and the installed
// Japanese faces that stand for them. fontconfig knows none of the stored names and would
// answer with a Latin face, so every program maps them through this one table.
#pragma once

#include <span>
#include <string_view>

namespace tebo {

struct FaceSubstitution {
    const char* stored;                      // UTF-8, as the settings file holds it in cp932
    std::span<const char* const> installed;  // best first
};

// Every stored name that has installed equivalents.
std::span<const FaceSubstitution> faceSubstitutions();

// The installed faces for a stored name (UTF-8), best first; empty for any other name.
std::span<const char* const> installedFaces(std::string_view storedUtf8);

}  // namespace tebo
