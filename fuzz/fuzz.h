// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: the input as text, a check that ends the run as a finding, the
// check of an imported record's fields, and a private scratch folder for the parsers that read a
// file, made once per process under TMPDIR so that a run never writes into the source tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "store/record.h"
#include "teboutil/sjis.h"

namespace tebo::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property of the parser that the input broke: libFuzzer keeps the input as a crash.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Every field of a record made from imported text ends on a character boundary.
inline void checkFieldsEndOnCharacters(const store::Record& record) {
    for (const store::FieldDef& field : store::fieldTable()) {
        const std::string_view value = record.text(field);
        check(sjis::cutLength(value, value.size()) == value.size(),
              "a field ends inside a double-byte character");
    }
}

inline const std::string& scratchDir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tebo-fuzz-XXXXXX";
        check(::mkdtemp(pattern.data()) != nullptr, "the scratch folder could not be made");
        return pattern;
    }();
    return dir;
}

// Writes bytes as the whole of the scratch file name and returns its path.
inline std::string scratchFile(std::string_view name, std::string_view bytes) {
    const std::string path = scratchDir() + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0, "the scratch file could not be opened");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        check(n > 0, "the scratch file could not be written");
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace tebo::fuzz
