// SPDX-License-Identifier: GPL-3.0-or-later
// The backup of a whole home directory as one tar archive, and its restore.
//
// The archive holds every regular file of the home under its path relative to the home
// (data files, settings, layout, memos, postcard marks, the deleted-record store, ...), in
// name order, and last a manifest "tebo-backup.sha256" with one line per file:
// "SHA256  SIZE  PATH". Work files of running or killed processes are left out.
//
// A restore reads the whole archive and checks it before anything changes: every entry a
// regular file with a plain relative path, every file in the manifest with its size and
// checksum, nothing more and nothing less. It unpacks into a private folder beside the home,
// then exchanges that folder with the home in one rename, so a kill leaves either the old
// home or the restored one; the old home is removed last.
#pragma once

#include <string>

namespace tebo::backup {

// The manifest's name inside the archive.
inline constexpr const char* kManifestName = "tebo-backup.sha256";

struct Result {
    bool ok = false;
    int files = 0;      // files written into or restored from the archive
    std::string error;  // one line when not ok
};

// Writes the archive of home to out, through the atomic replace. out may lie inside the home;
// it is then not taken into the archive.
[[nodiscard]] Result backupHome(const std::string& home, const std::string& out);

// Puts the home back as the archive in holds it. A damaged or foreign archive is refused with
// the home unchanged.
[[nodiscard]] Result restoreHome(const std::string& home, const std::string& in);

}  // namespace tebo::backup
