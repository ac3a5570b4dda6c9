// SPDX-License-Identifier: GPL-3.0-or-later
// The backup of the whole home as one tar archive, and its restore.
#include <iostream>

#include "cli.h"
#include "teboutil/backup.h"

namespace tebo::cli {
namespace {

const std::string& onePath(const Context& c, const char* what) {
    if (c.args.empty()) usage(std::string(what) + " がありません");
    if (c.args.size() > 1) usage("引数が多すぎます: " + c.args[1]);
    if (c.args[0].empty()) usage(std::string(what) + " が空です");
    return c.args[0];
}

int backupCommand(Context& c) {
    const std::string& out = onePath(c, "OUT");
    const backup::Result r = backup::backupHome(c.home, out);
    if (!r.ok) fail(r.error);
    std::cout << r.files << " files\n";
    return kOk;
}

int restoreCommand(Context& c) {
    const std::string& in = onePath(c, "IN");
    const backup::Result r = backup::restoreHome(c.home, in);
    if (!r.ok) fail(r.error);
    std::cout << r.files << " files\n";
    return kOk;
}

const Registrar registrar{
    {"backup", "backup OUT",
     "writes every file of the home (data files, settings, layout, memos, postcard marks, "
     "deleted records) into the tar archive OUT with a checksum list, and prints how many",
     backupCommand},
    {"restore-backup", "restore-backup IN",
     "puts the home back as the tar archive IN made by backup holds it, in one step; a "
     "damaged archive is refused with nothing changed",
     restoreCommand},
};

}  // namespace
}  // namespace tebo::cli
