// SPDX-License-Identifier: GPL-3.0-or-later
// tebo-gen OUT.DAT COUNT [--seed N]: writes COUNT generated records as the data file OUT.DAT.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "datagen.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

int usage(const std::string& message) {
    std::fprintf(stderr, "tebo-gen: %s\n使い方: tebo-gen OUT.DAT COUNT [--seed N]\n",
                 message.c_str());
    return kUsage;
}

// A whole decimal number and nothing else.
template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed") {
            if (i + 1 >= argc) return usage("--seed の値がありません");
            if (!parseNumber(argv[++i], seed))
                return usage(std::string("シードが正しくありません: ") + argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("知らないオプションです: " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) return usage("引数が足りません");
    if (positional.size() > 2) return usage("引数が多すぎます: " + positional[2]);
    int count = 0;
    if (!parseNumber(positional[1], count))
        return usage("件数が正しくありません: " + positional[1]);

    std::string error;
    if (!tebo::bench::writeDataFile(positional[0], count, seed, &error)) {
        std::fprintf(stderr, "tebo-gen: %s\n", error.c_str());
        return kFailure;
    }
    std::printf("%s: %d件 (シード %u)\n", positional[0].c_str(), count, seed);
    return kOk;
}
