// SPDX-License-Identifier: GPL-3.0-or-later
// tebo: the address book's files from the command line, through the programs' own code.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli.h"
#include "teboutil/home.h"

namespace {

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: tebo [--home DIR] COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& c : tebo::cli::commands()) std::fprintf(to, "  %s\n", c.synopsis);
}

}  // namespace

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
            printUsage(stdout);
            return tebo::cli::kOk;
        } else {
            break;
        }
    }
    if (i >= argc) {
        printUsage(stderr);
        return tebo::cli::kUsage;
    }
    const std::string name = argv[i++];
    for (const auto& command : tebo::cli::commands()) {
        if (name != command.name) continue;
        tebo::cli::Context context;
        context.home = tebo::resolveHomeDirectory(homeArg);
        context.args.assign(argv + i, argv + argc);
        try {
            std::string error;
            if (!tebo::ensureDirectory(context.home, &error)) tebo::cli::fail(error);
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
    std::fprintf(stderr, "tebo: unknown command: %s\n", name.c_str());
    printUsage(stderr);
    return tebo::cli::kUsage;
}
