// SPDX-License-Identifier: GPL-3.0-or-later
// The fault layer: every file-system call of the library passes through here, so a test can
// make any of them fail (a full disk) or stop the process in the middle of an operation.
#pragma once

namespace tebo::faults {

enum class Op { Open, Read, Write, Truncate, Sync, Rename, Unlink, Stat };

// Called before each system call. Returns 0 to let it proceed, or an errno value that the
// call then fails with. A hook may also end the process to simulate a crash.
using Hook = int (*)(Op op);

// Installs a hook (nullptr removes it). Tests only; programs never set one.
void setHook(Hook hook);

}  // namespace tebo::faults
