// SPDX-License-Identifier: GPL-3.0-or-later
// What every command of the tool shares: the home directory, the arguments, the exit codes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/datafilelist.h"
#include "teboutil/clock.h"

namespace tebo::cli {

enum Exit : int { kOk = 0, kFailed = 1, kUsage = 2 };

// Thrown by a command for a usage error (exit 2) or a failed operation (exit 1); main prints
// the one-line message on standard error.
struct Failure {
    Exit code;
    std::string message;  // UTF-8
};

[[noreturn]] void fail(const std::string& message);
[[noreturn]] void usage(const std::string& message);

struct Context {
    std::string home;
    std::vector<std::string> args;  // after the command name

    // The data-file list, made ready as the program's start does; a list of the wrong length
    // is used as it stands and reported once on standard error.
    store::DataFileList dataFileList() const;
    // A FILE argument: a path, or "@N" for entry N (1 to 20) of the data-file list.
    std::string dataFile(const std::string& arg) const;
    // A FILE that must exist already: reading a mistyped one would create it.
    std::string existingDataFile(const std::string& arg) const;
    // A record index from 0.
    static int index(const std::string& arg);
    // Takes "--today YYYY-MM-DD" (or "--today=YYYY-MM-DD") out of args: that day, else now.
    // The day is not checked against the month, as the card and the family box do not either.
    ClockReading takeToday();

  private:
    mutable bool m_listReported = false;
};

// One command: its name, its arguments as "tebo --help" shows them, and one sentence of what
// it does. These three are the only place the commands are described: "tebo --help",
// "tebo COMMAND --help", the manual page, the bash completion and the README's table of
// commands all come from them.
struct Command {
    const char* name;
    const char* synopsis;     // the name and its arguments: "card FILE INDEX [--today YYYY-MM-DD]"
    const char* description;  // what it does, lower-case, no full stop: "prints the record count"
    std::function<int(Context&)> run;
};

// Each group of commands adds its own, in the order they are listed.
std::vector<Command>& commands();
struct Registrar {
    Registrar(std::initializer_list<Command> list);
};

// The record count of a data file (0 for a missing one); a file that cannot be read fails the
// command with the reason, so it is never shown or used as empty.
int16_t recordsIn(const std::string& path);

// UTF-8 of cp932 bytes for output.
std::string out(std::string_view cp932);

}  // namespace tebo::cli
