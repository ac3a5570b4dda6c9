// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the version section from an ELF executable: the section headers name it, so nothing
// else in the file (such as the marker text inside this reader) can be taken for it.
#include "teboutil/versioninfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "teboutil/sjis.h"

namespace tebo::version {
namespace {

// A section larger than this is not ours.
constexpr uint64_t kMaxSectionSize = 64 * 1024;

class ElfFile {
  public:
    explicit ElfFile(const std::string& path) : m_in(path, std::ios::binary) {}

    bool read(uint64_t offset, void* out, size_t n) {
        if (!m_in) return false;
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        if (m_in.gcount() != static_cast<std::streamsize>(n)) {
            m_in.clear();
            return false;
        }
        return true;
    }

    // Unsigned little- or big-endian value of n bytes.
    uint64_t value(const unsigned char* p, size_t n) const {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t k = m_bigEndian ? i : n - 1 - i;
            v = (v << 8) | p[k];
        }
        return v;
    }

    std::optional<std::string> section(std::string_view wanted) {
        unsigned char ident[16];
        if (!read(0, ident, sizeof ident) || std::memcmp(ident,
                                                         "\x7f"
                                                         "ELF",
                                                         4) != 0)
            return std::nullopt;
        const bool is64 = ident[4] == 2;
        if (ident[4] != 1 && !is64) return std::nullopt;
        if (ident[5] != 1 && ident[5] != 2) return std::nullopt;
        m_bigEndian = ident[5] == 2;

        unsigned char header[64];
        const size_t headerSize = is64 ? 64 : 52;
        if (!read(0, header, headerSize)) return std::nullopt;
        const uint64_t shoff = is64 ? value(header + 40, 8) : value(header + 32, 4);
        const uint64_t shentsize = value(header + (is64 ? 58 : 46), 2);
        const uint64_t shnum = value(header + (is64 ? 60 : 48), 2);
        const uint64_t shstrndx = value(header + (is64 ? 62 : 50), 2);
        const size_t entrySize = is64 ? 64 : 40;
        if (shoff == 0 || shentsize < entrySize || shstrndx >= shnum) return std::nullopt;

        struct Section {
            uint64_t name, type, offset, size;
        };
        auto sectionAt = [&](uint64_t index) -> std::optional<Section> {
            unsigned char e[64];
            if (!read(shoff + index * shentsize, e, entrySize)) return std::nullopt;
            Section s;
            s.name = value(e, 4);
            s.type = value(e + 4, 4);
            s.offset = is64 ? value(e + 24, 8) : value(e + 16, 4);
            s.size = is64 ? value(e + 32, 8) : value(e + 20, 4);
            return s;
        };
        const auto names = sectionAt(shstrndx);
        if (!names || names->size > 1024 * 1024) return std::nullopt;
        std::string nameTable(names->size, '\0');
        if (!read(names->offset, nameTable.data(), nameTable.size())) return std::nullopt;

        for (uint64_t i = 0; i < shnum; ++i) {
            const auto s = sectionAt(i);
            if (!s) return std::nullopt;
            if (s->name >= nameTable.size()) continue;
            if (std::string_view(nameTable.c_str() + s->name) != wanted) continue;
            // SHT_NOBITS has no bytes in the file.
            if (s->type == 8 || s->size > kMaxSectionSize) return std::nullopt;
            std::string bytes(s->size, '\0');
            if (!read(s->offset, bytes.data(), bytes.size())) return std::nullopt;
            return bytes;
        }
        return std::nullopt;
    }

  private:
    std::ifstream m_in;
    bool m_bigEndian = false;
};

// The next NUL-terminated text from pos; nullopt when the bytes end without a NUL.
std::optional<std::string_view> nextText(std::string_view bytes, size_t& pos) {
    const size_t end = bytes.find('\0', pos);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view text = bytes.substr(pos, end - pos);
    pos = end + 1;
    return text;
}

int copyValue(const char* module, std::string_view key, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    const std::string path = module ? std::string(module) : ownExecutablePath();
    const auto info = readVersionInfo(path);
    if (!info) return 0;
    const auto value = info->value(key);
    if (!value) return 0;
    const size_t n = sjis::cutLength(*value, size - 1);
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

std::optional<std::string> VersionInfo::value(std::string_view key) const {
    for (const auto& [k, v] : m_entries)
        if (k == key) return v;
    return std::nullopt;
}

std::optional<VersionInfo> parseVersionSection(std::string_view bytes) {
    size_t pos = 0;
    const auto marker = nextText(bytes, pos);
    if (!marker || *marker != TEBO_VERSION_MARKER) return std::nullopt;
    std::vector<Entry> entries;
    for (;;) {
        const auto key = nextText(bytes, pos);
        if (!key) return std::nullopt;
        if (key->empty()) break;
        const auto value = nextText(bytes, pos);
        if (!value) return std::nullopt;
        // The section holds UTF-8; everything else in the suite works on cp932.
        auto k = sjis::fromUtf8(*key);
        auto v = sjis::fromUtf8(*value);
        if (!k || !v) return std::nullopt;
        entries.emplace_back(std::move(*k), std::move(*v));
    }
    return VersionInfo(std::move(entries));
}

std::optional<VersionInfo> readVersionInfo(const std::string& executablePath) {
    // Only a regular file is opened: a FIFO named as a program would hold the reader forever.
    struct stat st {};
    if (::stat(executablePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ElfFile file(executablePath);
    const auto bytes = file.section(TEBO_VERSION_SECTION);
    if (!bytes) return std::nullopt;
    return parseVersionSection(*bytes);
}

// Opening this link reads the running program's file even when it was replaced since.
std::string ownExecutablePath() { return "/proc/self/exe"; }

}  // namespace tebo::version

int GETAPPVERSION(const char* module, char* buffer, size_t size) {
    return tebo::version::copyValue(module, "FileVersion", buffer, size);
}

int GETAPPCOPYRIGHT(const char* module, char* buffer, size_t size) {
    return tebo::version::copyValue(module, "LegalCopyright", buffer, size);
}

int GETAPPDESCRIPTION(const char* module, char* buffer, size_t size) {
    return tebo::version::copyValue(module, "FileDescription", buffer, size);
}

int MAKEVERSIONBOXTEXT(const char* module, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    std::memset(buffer, 0, size);
    const std::string path = module ? std::string(module) : tebo::version::ownExecutablePath();
    const auto info = tebo::version::readVersionInfo(path);
    if (!info) return 0;
    const std::string text = info->value("FileDescription").value_or("") + "  Version " +
                             info->value("FileVersion").value_or("");
    const size_t n = tebo::sjis::cutLength(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    return static_cast<int>(n);
}
