// SPDX-License-Identifier: GPL-3.0-or-later
// Text conversion of a full data file (32767 records) in both forms by the tool, side by side
// with copying the data file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen.h"
#include "sidebyside.h"
#include "store/datafile.h"

namespace {

using namespace tebo;
using namespace tebo::bench;

constexpr int kRuns = 7;
constexpr uint32_t kSeed = 1;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_conversion: %s\n", message.c_str());
    std::exit(1);
}

void run(const std::vector<std::string>& argv) {
    if (runQuiet(argv) != 0) die(argv[0] + " " + argv[1] + " failed");
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tebo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) die("cannot make a temporary directory");
    const std::string dir = pattern;
    const std::string data = dir + "/TEBO01.DAT";
    const std::string copy = dir + "/COPY.DAT";
    const std::string text = dir + "/OUT.TXT";
    const std::string back = dir + "/BACK.DAT";
    const std::string tebo = selfDirectory() + "/tebo";
    const int n = store::kMaxRecords;

    std::string error;
    if (!writeDataFile(data, n, kSeed, &error)) die(error);
    std::printf("data file: %d records, %.1f MB; %d rounds\n", n,
                static_cast<double>(fs::file_size(data)) / 1e6, kRuns);
    const auto settled = [] { ::sync(); };
    const Task cp{settled, [&] { run({"cp", data, copy}); }};
    const Task cpSync{settled, [&] {
                          run({"cp", data, copy});
                          run({"sync", copy});
                      }};
    for (const char* form : {"--csv", "--crs"}) {
        run({tebo, "--home", dir, "export", data, form, text, "--comments"});
        std::printf("\n%s text of %.1f MB, with comments:\n", form + 2,
                    static_cast<double>(fs::file_size(text)) / 1e6);
        columns();
        const auto times = sideBySide(
            kRuns, {{settled,
                     [&] {
                         run({tebo, "--home", dir, "export", data, form, text, "--comments"});
                     }},
                    {settled,
                     [&] {
                         run({tebo, "--home", dir, "import", back, form, text, "--replace"});
                     }},
                    cp,
                    cpSync});
        line("tebo export (process)", times[0]);
        line("tebo import --replace (process)", times[1]);
        line("cp of the data file (process)", times[2]);
        line("cp, then sync of the copy (process)", times[3]);
        ratio("export / cp", times[0], times[2], 3.0);
        ratio("import / cp", times[1], times[2], 3.0);
        ratio("import / cp with sync (both flush to disk)", times[1], times[3], 3.0);
        if (store::CountRecords(back) != n) die("the import did not give every record back");
    }
    fs::remove_all(dir);
    return 0;
}
