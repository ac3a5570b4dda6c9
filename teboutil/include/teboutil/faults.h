// SPDX-License-Identifier: GPL-3.0-or-later
// The fault layer: every file-system call of the library passes through here, so a test can
// make any of them fail (a full disk, an I/O error, a file it may not open) or stop the
// process in the middle of an operation.
#pragma once

#include <cstddef>
#include <string_view>

namespace tebo::faults {

enum class Op { Open, Read, Write, Truncate, Sync, Rename, Unlink, Stat, Lock };

// One call as a hook sees it: what it does and the file it works on. Calls on a handle
// carry the path the handle was opened by; the path is empty when it is not known.
struct Call {
    Op op;
    std::string_view path;
};

// Called before each system call. Returns 0 to let it proceed, or an errno value that the
// call then fails with. A hook may also end the process to simulate a crash.
using Hook = int (*)(Op op);
using CallHook = int (*)(const Call& call);

// Installs a hook (nullptr removes it). Tests only; programs never set one.
void setHook(Hook hook);
void setHook(CallHook hook);
void setHook(std::nullptr_t);

// The error a failing call of that kind is given by default in tests: a full disk for
// writes, an I/O error for reads, a refused open for opens.
int typicalError(Op op);

}  // namespace tebo::faults
