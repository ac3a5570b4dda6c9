// SPDX-License-Identifier: GPL-3.0-or-later
// The biorhythm from the command line: the day count and the values the graph draws.
#include <cstdio>
#include <string>
#include <vector>

#include "biorhythm/biorhythm.h"
#include "cli.h"
#include "store/datafile.h"

namespace tebo::cli {
namespace {

using namespace tebo::biorhythm;

// "YYYY-MM-DD"; as the base-date box, the numbers are taken as they are.
Date parseDate(const std::string& text) {
    Date d;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3)
        usage("--base は YYYY-MM-DD です: " + text);
    return d;
}

int biorhythmCommand(Context& c) {
    std::vector<std::string> plain;
    std::string base, days;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& arg = c.args[i];
        if (arg == "--base" || arg == "--days") {
            if (i + 1 == c.args.size()) usage(arg + " のあとに値が要ります");
            (arg == "--base" ? base : days) = c.args[++i];
        } else if (arg.rfind("--", 0) == 0) {
            usage("知らないオプションです: " + arg);
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 2) usage("FILE と INDEX が要ります");
    if (base.empty()) usage("--base YYYY-MM-DD が要ります");
    if (days.empty() || days.size() > 4 || days.find_first_not_of("0123456789") != days.npos)
        usage("--days は 0 から 9999 の数です: " + days);
    const Date baseDate = parseDate(base);
    const int columns = std::stoi(days);
    const std::string path = c.existingDataFile(plain[0]);
    const int index = Context::index(plain[1]);
    store::Record record;
    if (index >= recordsIn(path) || !store::ReadRecord(path, index, record))
        fail("レコード " + std::to_string(index) + " はありません (登録数 " +
             std::to_string(recordsIn(path)) + " 件)");
    const std::optional<Person> person = personOf(record);
    if (!person) {
        std::string text = noBirthdayText();
        text.erase(text.find('\n'), 1);  // one line on standard error
        fail(text);
    }
    const int d = dayCount(person->birth, baseDate);
    std::printf("DAYS\t%d\n", d);
    for (const Curve& curve : curves()) {
        std::string line = std::string(curve.name) + '\t';
        for (int col = 0; col < columns; ++col) {
            if (col) line += ' ';
            line += std::to_string(percent(d + col, curve.period));
        }
        std::printf("%s\n", line.c_str());
    }
    return kOk;
}

const Registrar registrar{
    {"biorhythm", "biorhythm FILE INDEX --base YYYY-MM-DD --days N",
     "prints the day count from the record's birth date to the base date and, per curve, the "
     "values the biorhythm graph draws for N days",
     biorhythmCommand},
};

}  // namespace
}  // namespace tebo::cli
