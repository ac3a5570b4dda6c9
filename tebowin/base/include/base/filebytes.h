// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the first bytes of a small companion file without creating it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tebo::base::detail {

// What reading a file gave: its first bytes, or why there are none.
struct FileStart {
    bool missing = false;              // the file does not exist
    std::optional<std::string> bytes;  // nullopt when it exists but cannot be read
};

// At most maxBytes from the start of a regular file.
FileStart readFileStart(const std::string& path, size_t maxBytes);

}  // namespace tebo::base::detail
