// SPDX-License-Identifier: GPL-3.0-or-later
// tebo: the address book's files from the command line, through the programs' own code.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/settings.h"
#include "cli.h"
#include "help.h"
#include "store/recovery.h"
#include "teboutil/home.h"
#include "teboutil/sjis.h"
#include "teboutil/workfile.h"

int main(int argc, char** argv) {
    std::string homeArg;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tebo: --home needs a directory\n");
                return tebo::cli::kUsage;
            }
            homeArg = argv[++i];
        } else if (std::strncmp(argv[i], "--home=", 7) == 0) {
            homeArg = argv[i] + 7;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(tebo::cli::helpText().c_str(), stdout);
            return tebo::cli::kOk;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "tebo: no command given\n%s", tebo::cli::shortUsage().c_str());
        return tebo::cli::kUsage;
    }
    const std::string name = argv[i++];
    if (const tebo::cli::Command* found = tebo::cli::findCommand(name)) {
        const tebo::cli::Command& command = *found;
        // Only right after the command, so "--help" stays a text any command can be given.
        if (i < argc && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            std::fputs(tebo::cli::commandHelp(command).c_str(), stdout);
            return tebo::cli::kOk;
        }
        tebo::cli::Context context;
        context.home = tebo::resolveHomeDirectory(homeArg);
        context.args.assign(argv + i, argv + argc);
        try {
            std::string error;
            if (!tebo::sjis::conversionReady(&error)) tebo::cli::fail(error);
            if (!tebo::ensureDirectory(context.home, &error)) tebo::cli::fail(error);
            // What a killed operation left unfinished is finished or undone first.
            if (!tebo::store::recoverHome(context.home, &error)) tebo::cli::fail(error);
            tebo::removeStaleFiles(tebo::base::workDirectory(context.home));
            const int rc = command.run(context);
            std::cout.flush();
            return rc;
        } catch (const tebo::cli::Failure& f) {
            std::cout.flush();
            std::fprintf(stderr, "tebo %s: %s\n", name.c_str(), f.message.c_str());
            if (f.code == tebo::cli::kUsage)
                std::fprintf(stderr, "usage: tebo %s\n", command.synopsis);
            return f.code;
        }
    }
    std::fprintf(stderr, "tebo: unknown command: %s\n%s", name.c_str(),
                 tebo::cli::shortUsage().c_str());
    return tebo::cli::kUsage;
}
