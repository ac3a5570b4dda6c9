// SPDX-License-Identifier: GPL-3.0-or-later
// The card from the command line: the layout in effect and the texts a card shows.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "card/cardtext.h"
#include "card/categories.h"
#include "card/layout.h"
#include "cli.h"
#include "store/datafile.h"
#include "teboutil/clock.h"

namespace tebo::cli {
namespace {

using namespace tebo::card;

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int layout(Context& c) {
    if (!c.args.empty()) usage("引数が多すぎます: " + c.args[0]);
    LayoutMemory memory;
    const int filled = LoadLayout(c.home, memory);
    const std::string path = layoutFilePath(c.home);
    if (filled == 0 && !fileExists(path)) fail("レイアウトファイルを作成できません: " + path);
    for (int i = 0; i < filled; ++i) {
        const LayoutItem& e = memory.entries[static_cast<size_t>(i)];
        std::printf("%u\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%u\t%u\t%s\n", e.itemNumber(), e.x(),
                    e.y(), e.dataLength(), e.fieldWidth(), e.fieldOffset(), out(e.label()).c_str(),
                    out(e.suffix()).c_str(), e.extraWidth(), e.lengthAdjustable(), e.used(),
                    out(e.guidance()).c_str());
    }
    return kOk;
}

// "YYYY-MM-DD"; the day is not checked against the month, as the card does not either.
ClockReading parseDay(const std::string& text) {
    ClockReading day;
    int y = 0, m = 0, d = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    auto number = [&](int& v, size_t digits) {
        auto [next, ec] = std::from_chars(p, end, v);
        const bool ok = ec == std::errc() && static_cast<size_t>(next - p) == digits;
        p = next;
        return ok;
    };
    const bool ok = text.size() == 10 && number(y, 4) && p < end && *p++ == '-' && number(m, 2) &&
                    p < end && *p++ == '-' && number(d, 2) && p == end && m >= 1 && m <= 12 &&
                    d >= 1 && d <= 31;
    if (!ok) usage("--today は YYYY-MM-DD です: " + text);
    day.year = static_cast<uint16_t>(y);
    day.month = static_cast<uint16_t>(m);
    day.day = static_cast<uint16_t>(d);
    return day;
}

int card(Context& c) {
    std::vector<std::string> args;
    ClockReading today = now();
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        if (a == "--today") {
            if (i + 1 >= c.args.size()) usage("--today に日付がありません");
            today = parseDay(c.args[++i]);
        } else if (a.rfind("--today=", 0) == 0) {
            today = parseDay(a.substr(8));
        } else {
            args.push_back(a);
        }
    }
    if (args.size() < 2) usage("引数が足りません");
    if (args.size() > 2) usage("引数が多すぎます: " + args[2]);
    const std::string path = c.dataFile(args[0]);
    const int index = Context::index(args[1]);
    // Reading would create a missing data file; a mistyped name must not leave one behind.
    if (!fileExists(path)) fail("データファイルがありません: " + path);

    LayoutMemory memory;
    LoadLayout(c.home, memory);
    const CardTexts texts = composeCardForPage(memory, path, index, store::CountRecords(path),
                                               readCategoryComments(c.home), today);
    for (const CardItemText& item : texts.items)
        std::printf("%d\t%s\n", item.itemNumber, out(item.text()).c_str());
    std::printf("PAGE\t%s\n", out(texts.page).c_str());
    std::printf("MEMO\t%s\n", out(texts.memo).c_str());
    std::printf("STATUS\t%s\n", out(texts.status).c_str());
    if (!texts.recordShown) fail(out(texts.status));
    return kOk;
}

const Registrar registrar{
    {"layout", "layout", layout},
    {"card", "card FILE INDEX [--today YYYY-MM-DD]", card},
};

}  // namespace
}  // namespace tebo::cli
