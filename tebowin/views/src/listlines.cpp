// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/listlines.h"

#include <cstdio>

#include "teboutil/sjis.h"

namespace tebo::views {
namespace {

using store::Record;

// These names stay in UTF-8, unlike the lines below, which are built from the record's cp932
// bytes.
constexpr const char* kModeNames[kDisplayModes] = {"現住所, 電話番号", "勤務先会社名, 内線, 直通",
                                                   "ハンドル,ＩＤ", "ホームページ"};

// A field of the table by its name, as the line formats take it.
std::string f(const Record& r, const char* name) {
    // The result of the lookup is used without a check, so the name must be spelled exactly as in
    // the field table.
    return std::string(r.text(*store::fieldByName(name)));
}

// printf into a string; the fields are short, the lines under 200 bytes.
template <typename... Args>
std::string format(const char* pattern, const Args&... args) {
    char line[512];
    // Every argument arrives as a char pointer, so a pattern may hold only %s conversions, one for
    // each argument. Widths and precisions count bytes: %-20.20s holds ten double-byte characters.
    std::snprintf(line, sizeof line, pattern, args.c_str()...);
    return line;
}

std::string categoryColumn(const Record& r, const base::CategoryComments& comments) {
    return base::FormatCategory(comments,
                                static_cast<char>(r.byte(store::field::kCategory.offset)));
}

// Modes such as -1 or 4 become 0 here, which also keeps the index into kModeNames within its
// bounds.
int drawnMode(int mode) { return mode >= 0 && mode < kDisplayModes ? mode : 0; }

}  // namespace

const char* listModeName(int mode) { return kModeNames[drawnMode(mode)]; }

// Each field is both cut and padded to its width, so a mode's lines have one length; mode 0 gives
// 20+1+12+1+40+1+12 = 87 bytes. The category has a width but no precision: a text over 12 bytes
// would push the later columns to the right.
std::string listLine(const Record& r, int mode, const base::CategoryComments& comments) {
    const std::string name = f(r, "名前"), category = categoryColumn(r, comments);
    switch (drawnMode(mode)) {
        case 1:
            return format("%-20.20s %-12s %-44.44s %-12.12s %-12.12s", name, category,
                          f(r, "勤務先会社名"), f(r, "会社内線番号"), f(r, "会社直通番号"));
        case 2:
            return format("%-20.20s %-12s %-16.16s %-8.8s %-8.8s", name, category, f(r, "ハンドル"),
                          f(r, "ＩＤ１"), f(r, "ＩＤ２"));
        case 3:
            return format("%-20.20s %-12s %-56.56s", name, category, f(r, "ホームページ"));
        default:
            return format("%-20.20s %-12s %-40.40s %-12.12s", name, category, f(r, "現住所１"),
                          f(r, "電話番号"));
    }
}

// The prefix takes 20+1+12+1 = 34 bytes, and the second line starts one column further in. The
// same mode number does not pick the same fields as in listLine: mode 3 shows the two remarks
// here, and mode 2 puts the IDs before the handle.
std::pair<std::string, std::string> listViewLines(const Record& r, int mode,
                                                  const base::CategoryComments& comments) {
    // The category column padded to 12 as in the list display, so entries with and without a
    // mark keep their fields in the same columns.
    const std::string prefix = format("%-20.20s %-12s ", f(r, "名前"), categoryColumn(r, comments));
    const std::string blanks(35, ' ');
    switch (drawnMode(mode)) {
        case 1: {
            // This pattern contains Japanese text, so it is converted to cp932 before cp932 fields
            // are put into it; the other patterns are plain ASCII. Being static, it is converted
            // once.
            static const std::string second =
                sjis::lit("%s代表 %-12.12s  直通 %-12.12s  内線 %-12.12s");
            return {format("%s%-44.44s", prefix, f(r, "勤務先会社名")),
                    format(second.c_str(), blanks, f(r, "会社代表番号"), f(r, "会社直通番号"),
                           f(r, "会社内線番号"))};
        }
        case 2:
            return {format("%s%-8.8s %-8.8s %-16.16s", prefix, f(r, "ＩＤ１"), f(r, "ＩＤ２"),
                           f(r, "ハンドル")),
                    format("%s%-50.50s", blanks, f(r, "インターネット"))};
        case 3:
            return {format("%s%-50.50s", prefix, f(r, "備考１")),
                    format("%s%-50.50s", blanks, f(r, "備考２"))};
        // Only mode 0 arrives here, since drawnMode has already replaced the values out of range.
        default:
            return {format("%s%-40.40s %-12.12s", prefix, f(r, "現住所１"), f(r, "電話番号")),
                    format("%s%-40.40s %-12.12s", blanks, f(r, "現住所２"), f(r, "Ｆax番号"))};
    }
}

}  // namespace tebo::views
