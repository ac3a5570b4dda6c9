// SPDX-License-Identifier: GPL-3.0-or-later
// The views from the command line: the groups of the category and index views, and the lines
// the list display and the list view draw for a record. None of them changes a file.
#include <cstdio>
#include <string>

#include "base/categories.h"
#include "cli.h"
#include "store/datafile.h"
#include "views/groups.h"
#include "views/listlines.h"

namespace tebo::cli {
namespace {

using namespace tebo::views;

// tebo groups FILE --by category|kana: eleven lines LABEL, COUNT and the indexes.
int groups(Context& c) {
    const auto& a = c.args;
    if (a.size() != 3 || a[1] != "--by") usage("FILE と --by category|kana が要ります");
    Grouping by;
    if (a[2] == "category")
        by = Grouping::Category;
    else if (a[2] == "kana")
        by = Grouping::Kana;
    else
        usage("--by は category か kana です: " + a[2]);
    const std::string path = c.existingDataFile(a[0]);
    std::array<std::vector<int>, kGroupCount> indexes;
    if (!groupIndexes(path, by, indexes)) fail("「" + path + "」を読めませんでした");
    for (int g = 0; g < kGroupCount; ++g) {
        const auto& list = indexes[static_cast<size_t>(g)];
        std::string joined;
        for (const int i : list) joined += (joined.empty() ? "" : ",") + std::to_string(i);
        std::printf("%s\t%zu\t%s\n", groupLabel(by, g), list.size(), joined.c_str());
    }
    return kOk;
}

// FILE INDEX --mode M: the record and the mode of listline and listview.
struct LineArgs {
    store::Record record;
    int mode = 0;
};

LineArgs lineArgs(Context& c) {
    const auto& a = c.args;
    if (a.size() != 4 || a[2] != "--mode") usage("FILE、INDEX と --mode M が要ります");
    if (a[3].size() != 1 || a[3][0] < '0' || a[3][0] > '3') usage("M は 0 から 3 です: " + a[3]);
    LineArgs line;
    line.mode = a[3][0] - '0';
    const std::string path = c.existingDataFile(a[0]);
    const int index = Context::index(a[1]);
    const int count = recordsIn(path);
    if (index >= count)
        fail("レコード " + std::to_string(index) + " はありません（" + std::to_string(count) +
             " 件）");
    if (!store::ReadRecord(path, index, line.record)) fail("「" + path + "」を読めませんでした");
    return line;
}

int listline(Context& c) {
    const LineArgs a = lineArgs(c);
    std::printf("%s\n",
                out(listLine(a.record, a.mode, base::readCategoryComments(c.home))).c_str());
    return kOk;
}

int listview(Context& c) {
    const LineArgs a = lineArgs(c);
    const auto [first, second] =
        listViewLines(a.record, a.mode, base::readCategoryComments(c.home));
    std::printf("%s\n%s\n", out(first).c_str(), out(second).c_str());
    return kOk;
}

const Registrar registrar{
    {"groups", "groups FILE --by category|kana",
     "prints the eleven groups of the category or index view: label, count and the indexes of "
     "their records",
     groups},
    {"listline", "listline FILE INDEX --mode M",
     "prints the list display's line for a record in display mode 0 to 3", listline},
    {"listview", "listview FILE INDEX --mode M",
     "prints the list view's two lines for a record in display mode 0 to 3", listview},
};

}  // namespace
}  // namespace tebo::cli
