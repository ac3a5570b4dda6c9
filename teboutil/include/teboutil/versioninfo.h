// SPDX-License-Identifier: GPL-3.0-or-later
// The version keys a program of the suite carries ("FileDescription", "FileVersion",
// "LegalCopyright" and any further key) in a small section of its executable, so that they can
// be read from the file without running it. Programs without the section have no version keys.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The section's layout: the marker "TEBO-VERSION-INFO" and a NUL, then key NUL value NUL pairs,
// ended by an empty key. The texts are UTF-8 in the executable (the source's own encoding);
// the reader hands them out as cp932 like every other stored text.
#define TEBO_VERSION_SECTION ".tebover"
#define TEBO_VERSION_MARKER "TEBO-VERSION-INFO"

// Use once in a program's main.cpp, with string literals. TEBO_VERSION_INFO_KEYS adds further
// pairs written as "key\0" "value\0" per pair (a separate literal after each "\0", so that a
// value starting with a digit does not join the escape).
#define TEBO_VERSION_INFO_KEYS(description, version, copyright, keys)                             \
    static const char tebo_version_info_[] __attribute__((section(TEBO_VERSION_SECTION), used)) = \
        TEBO_VERSION_MARKER "\0FileDescription\0" description "\0FileVersion\0" version           \
                            "\0LegalCopyright\0" copyright "\0" keys "\0"
#define TEBO_VERSION_INFO(description, version, copyright) \
    TEBO_VERSION_INFO_KEYS(description, version, copyright, "")

namespace tebo::version {

// Key and value, both cp932.
using Entry = std::pair<std::string, std::string>;

class VersionInfo {
  public:
    explicit VersionInfo(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    // The value of the first entry with that key (cp932, compared exactly).
    std::optional<std::string> value(std::string_view key) const;
    const std::vector<Entry>& entries() const { return m_entries; }

  private:
    std::vector<Entry> m_entries;
};

// The version keys of an executable file (an ELF file with the section); nullopt when the file
// cannot be read, is no ELF file, has no such section or the section is malformed.
std::optional<VersionInfo> readVersionInfo(const std::string& executablePath);

// The version keys parsed from the bytes of a section (starting with the marker).
std::optional<VersionInfo> parseVersionSection(std::string_view bytes);

// A path that opens the running program's own executable.
std::string ownExecutablePath();

}  // namespace tebo::version

// The version texts. module is the path of an executable, nullptr for the running program.
// Each copies the value into buffer (at most size - 1 bytes, never cutting a double-byte
// character, NUL-terminated) and returns its length; 0 with the buffer unchanged when the
// program carries no version keys or the key is missing.
int GETAPPVERSION(const char* module, char* buffer, size_t size);
int GETAPPCOPYRIGHT(const char* module, char* buffer, size_t size);
int GETAPPDESCRIPTION(const char* module, char* buffer, size_t size);
// Clears the buffer (size bytes) and writes "%s  Version %s" with the description and the
// version, cut to size - 1 bytes. Returns the length; 0 (buffer cleared) without version keys.
int MAKEVERSIONBOXTEXT(const char* module, char* buffer, size_t size);
