// SPDX-License-Identifier: GPL-3.0-or-later
// The checked-in files of testsupport/data, which pin the file formats by their bytes: a data
// file of three records (TEBO01.DAT), a data-file list (TEBO@LST.DAT) and a settings file with
// the cp932 edge cases (TEBOWIN.INI).
#pragma once

#include <string>

#include "testsupport/testsupport.h"

namespace tebo::test {

inline std::string fixturePath(const std::string& name) {
    return std::string(TEBO_FIXTURE_DIR) + "/" + name;
}

// Copies a fixture into dir under its own name and answers the copy's path.
inline std::string copyFixture(const ScratchDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    writeBytes(path, readBytes(fixturePath(name)));
    return path;
}

}  // namespace tebo::test
