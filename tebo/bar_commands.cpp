// SPDX-License-Identifier: GPL-3.0-or-later
// The control bar's buttons and the mouse menu, as the settings make them.
#include <charconv>
#include <cstdio>

#include "cli.h"
#include "frame/barconfig.h"
#include "frame/mousemenu.h"

namespace tebo::cli {
namespace {

int kindArgument(const Context& c, int first, int last) {
    if (c.args.size() != 1) usage("種類を一つ指定してください");
    const std::string& arg = c.args[0];
    int kind = -1;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), kind);
    if (ec != std::errc() || end != arg.data() + arg.size() || kind < first || kind > last)
        usage("種類は " + std::to_string(first) + " から " + std::to_string(last) +
              " までです: " + arg);
    return kind;
}

// tebo bar KIND: the buttons in order, INDEX TAB COMMAND TAB NAME.
int bar(Context& c) {
    const int kind = kindArgument(c, 0, frame::kBarKinds - 1);
    for (const frame::BarButton& b : frame::barButtons(c.home, kind))
        std::printf("%d\t%d\t%s\n", b.index, b.entry.command, b.entry.name);
    return kOk;
}

// tebo menu KIND: the menu's lines, a separator as "-".
int menu(Context& c) {
    const int kind = kindArgument(c, frame::kFirstMenuKind, frame::kLastMenuKind);
    for (const frame::MenuLine& line : frame::menuLines(frame::storedMenuIndices(c.home, kind)))
        std::printf("%s\n", line.command == frame::kMenuSeparator ? "-" : line.text.c_str());
    return kOk;
}

const Registrar registrar{
    {"bar", "bar KIND",
     "prints the buttons the control bar of kind 0 to 3 creates, in order: table index, command "
     "and name",
     bar},
    {"menu", "menu KIND", "prints the mouse menu of kind 1 to 3 as it is shown, one line per entry",
     menu},
};

}  // namespace
}  // namespace tebo::cli
