// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli.h"

#include <charconv>

#include "store/datafilelist.h"
#include "teboutil/sjis.h"

namespace tebo::cli {

void fail(const std::string& message) { throw Failure{kFailed, message}; }
void usage(const std::string& message) { throw Failure{kUsage, message}; }

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

Registrar::Registrar(std::initializer_list<Command> list) {
    for (const auto& c : list) commands().push_back(c);
}

std::string Context::dataFile(const std::string& arg) const {
    if (arg.empty()) usage("FILE が空です");
    if (arg[0] != '@') return arg;
    int n = 0;
    auto [end, ec] = std::from_chars(arg.data() + 1, arg.data() + arg.size(), n);
    if (ec != std::errc() || end != arg.data() + arg.size() || n < 1 || n > store::kListEntries)
        usage("@N の N は 1 から 20 です: " + arg);
    store::DataFileList list;
    std::string error;
    if (!store::prepareDataFileList(home, list, &error)) fail(error);
    return store::resolveDataPath(home, list[static_cast<size_t>(n - 1)].storedPath());
}

int Context::index(const std::string& arg) {
    int n = 0;
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (ec != std::errc() || end != arg.data() + arg.size() || n < 0)
        usage("INDEX は 0 以上の整数です: " + arg);
    return n;
}

std::string out(std::string_view cp932) { return sjis::toUtf8Lossy(cp932); }

}  // namespace tebo::cli
