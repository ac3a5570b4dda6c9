// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/facenames.h"

namespace tebo {
namespace {

constexpr const char* kGothic[] = {"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP", "VL Gothic",
                                   "TakaoGothic"};
constexpr const char* kPGothic[] = {"IPAPGothic", "IPA Pゴシック", "Noto Sans CJK JP",
                                    "VL PGothic", "TakaoPGothic",  "IPAGothic"};
constexpr const char* kMincho[] = {"IPAMincho", "IPA明朝", "Noto Serif CJK JP", "TakaoMincho"};
constexpr const char* kPMincho[] = {"IPAPMincho", "IPA P明朝", "Noto Serif CJK JP", "TakaoPMincho",
                                    "IPAMincho"};

constexpr FaceSubstitution kTable[] = {
    {"System", kPGothic},       {"FixedSys", kGothic},         {"Terminal", kGothic},
    {"ＭＳ ゴシック", kGothic}, {"ＭＳ Ｐゴシック", kPGothic}, {"ＭＳ 明朝", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},  {"MS Gothic", kGothic},        {"MS PGothic", kPGothic},
    {"MS Mincho", kMincho},     {"MS PMincho", kPMincho},      {"@ＭＳ ゴシック", kGothic},
    {"@ＭＳ 明朝", kMincho},
};

}  // namespace

std::span<const FaceSubstitution> faceSubstitutions() { return kTable; }

std::span<const char* const> installedFaces(std::string_view storedUtf8) {
    for (const auto& s : kTable)
        if (storedUtf8 == s.stored) return s.installed;
    return {};
}

}  // namespace tebo
