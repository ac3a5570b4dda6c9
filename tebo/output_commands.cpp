// SPDX-License-Identifier: GPL-3.0-or-later
// Output from the command line: text conversion and its field list.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/settingsrecord.h"
#include "cli.h"
#include "output/conversion.h"

namespace tebo::cli {
namespace {

using namespace tebo::output;

struct ConversionArgs {
    std::string file;
    std::optional<Format> format;
    std::string text;
    std::vector<std::string> flags;
};

// FILE --csv|--crs PATH and the flags allowed.
ConversionArgs conversionArgs(const Context& c, std::initializer_list<const char*> allowed) {
    ConversionArgs a;
    std::vector<std::string> plain;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const std::string& arg = c.args[i];
        if (arg == "--csv" || arg == "--crs") {
            if (a.format) usage("--csv と --crs はどちらか一つです");
            a.format = arg == "--csv" ? Format::Csv : Format::Crs;
            if (i + 1 == c.args.size()) usage(arg + " のあとにファイル名が要ります");
            a.text = c.args[++i];
        } else if (arg.rfind("--", 0) == 0) {
            if (std::none_of(allowed.begin(), allowed.end(),
                             [&](const char* f) { return arg == f; }))
                usage("知らないオプションです: " + arg);
            a.flags.push_back(arg);
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 1)
        usage(plain.empty() ? "FILE が要ります" : "引数が多すぎます: " + plain[1]);
    if (!a.format) usage("--csv か --crs が要ります");
    a.file = plain[0];
    return a;
}

bool has(const ConversionArgs& a, const char* flag) {
    return std::find(a.flags.begin(), a.flags.end(), flag) != a.flags.end();
}

ConversionTable tableInEffect(const Context& c) {
    std::string error;
    std::optional<ConversionTable> table = loadConversionTable(c.home, &error);
    if (!table) fail(error);
    return *table;
}

int exportCommand(Context& c) {
    const ConversionArgs a = conversionArgs(c, {"--comments", "--append"});
    const std::string path = c.existingDataFile(a.file);
    ExportOptions options;
    options.append = has(a, "--append");
    options.comments = has(a, "--comments");
    if (options.comments) {
        const int current = base::readSettingsRecord(base::settingsRecordPath(c.home))
                                .byte(base::RecordByte::CurrentNumber);
        options.header = headerInfoFor(c.home, path, current);
    }
    const ExportResult r = exportRecords(path, a.text, *a.format, tableInEffect(c), options);
    if (r.outcome == ExportOutcome::SourceFailed || r.outcome == ExportOutcome::OutputFailed)
        fail(r.error);
    return kOk;
}

int importCommand(Context& c) {
    const ConversionArgs a = conversionArgs(c, {"--replace"});
    const ImportResult r =
        importRecords(c.dataFile(a.file), a.text, *a.format, tableInEffect(c), has(a, "--replace"));
    if (!r.ok) fail(r.error);
    return kOk;
}

int fields(Context& c) {
    if (!c.args.empty()) usage("引数が多すぎます: " + c.args[0]);
    for (const ConversionRow& row : tableInEffect(c))
        std::printf("%d\t%s\t%d\n", row.field->order, row.field->name, row.converts ? 1 : 0);
    return kOk;
}

const Registrar registrar{
    {"export", "export FILE --csv|--crs OUT [--comments] [--append]",
     "writes the records as CSV or CRS text in the field selection's order (replacing OUT "
     "unless --append)",
     exportCommand},
    {"import", "import FILE --csv|--crs IN [--replace]",
     "appends the records of a CSV or CRS text (or, with --replace, makes them the whole file)",
     importCommand},
    {"fields", "fields", "prints the conversion field list in effect: order, name, flag", fields},
};

}  // namespace
}  // namespace tebo::cli
