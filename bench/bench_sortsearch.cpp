// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting and searching a full data file (32767 generated records), side by side with the
// system tools doing the same amount of file work: the sort against cp of the same file, the
// search against grep -c -a -F of the same bytes. The runs take turns, so a change in the
// machine's load meets every contender alike; prints the best and the median time of each and
// their ratios.
//
//   bench_sortsearch [--dir DIR] [--records N] [--runs R]
//
// DIR (default: a new directory under $TMPDIR or /tmp) holds the files; it should be on the
// disk the data files live on, since the sort flushes its result to the disk and cp does not.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datagen.h"
#include "sidebyside.h"
#include "store/search.h"
#include "store/sort.h"
#include "teboutil/sjis.h"

namespace {

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_sortsearch: %s\n", message.c_str());
    std::exit(1);
}

using tebo::bench::columns;
using tebo::bench::line;
using tebo::bench::ratio;
using tebo::bench::selfDirectory;
using tebo::bench::sideBySide;
using tebo::bench::Task;
using tebo::bench::Times;

// Runs a program with arguments (no shell), output to /dev/null; returns its exit code.
int run(const std::vector<std::string>& argv) {
    const int rc = tebo::bench::runQuiet(argv);
    if (rc < 0) die("cannot start " + argv[0]);
    return rc;
}

void copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) die("cannot copy " + from + ": " + ec.message());
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    int records = tebo::store::kMaxRecords;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--records" && i + 1 < argc)
            records = std::atoi(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            die("usage: bench_sortsearch [--dir DIR] [--records N] [--runs R]");
    }
    bool ownDir = false;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-sortsearch-XXXXXX";
        if (!mkdtemp(pattern.data())) die("cannot make a directory in " + pattern);
        dir = pattern;
        ownDir = true;
    }
    const std::string original = dir + "/ORIGINAL.DAT";
    const std::string work = dir + "/TEBO01.DAT";
    const std::string copy = dir + "/COPY.DAT";
    std::string error;
    if (!tebo::bench::writeDataFile(original, records, 1, &error)) die(error);
    const std::string tebo = selfDirectory() + "/tebo";
    const bool haveTool = access(tebo.c_str(), X_OK) == 0;
    std::printf("%d records (%ld bytes) in %s, best and median of %d runs\n", records,
                static_cast<long>(std::filesystem::file_size(original)), dir.c_str(), runs);

    // Sorting: every run starts from the generated (unsorted) order.
    std::printf("sort by reading (key 0) against cp of the same file:\n");
    columns();
    // Every run starts with nothing left for the disk to write, so no run pays for the
    // flushing of the run before it.
    const auto settled = [] { ::sync(); };
    const auto fresh = [&] {
        copyFile(original, work);
        ::sync();
    };
    std::vector<Task> sortTasks = {
        {fresh,
         [&] {
             if (tebo::store::sortDataFile(work, 0, {}, &error) != tebo::store::SortOutcome::Sorted)
                 die(error);
         }},
        {settled,
         [&] {
             run({"cp", original, copy});
         }},
        {settled,
         [&] {
             run({"cp", original, copy});
             run({"sync", copy});
         }},
    };
    if (haveTool)
        sortTasks.push_back({fresh, [&] {
                                 run({tebo, "--home", dir, "sort", work, "--key", "0"});
                             }});
    const auto sortTimes = sideBySide(runs, sortTasks);
    const Times& sort = sortTimes[haveTool ? 3 : 0];
    line("sortDataFile (in process)", sortTimes[0]);
    if (haveTool) line("tebo sort (process)", sortTimes[3]);
    line("cp (process)", sortTimes[1]);
    line("cp, then sync of the copy (process)", sortTimes[2]);
    ratio("sort / cp", sort, sortTimes[1], 3.0);
    ratio("sort / cp with sync (both flush to disk)", sort, sortTimes[2], 3.0);

    // Searching: a text from one record's telephone number, shortened until a few records
    // hold it.
    tebo::store::Record probe;
    std::FILE* in = std::fopen(original.c_str(), "rb");
    if (!in || std::fseek(in, static_cast<long>(records / 2) * 1024, SEEK_SET) != 0 ||
        std::fread(probe.data(), 1, 1024, in) != 1024)
        die("cannot read the generated file");
    std::fclose(in);
    std::string text(probe.text(tebo::store::field::kPhone));
    size_t found = 0;
    while (text.size() > 3) {
        const auto hits =
            tebo::store::searchDataFile(original, text, tebo::store::SearchRange::All, 0);
        found = hits ? hits->size() : 0;
        if (found >= 3) break;
        text.pop_back();
    }
    std::printf("search for \"%s\" (%zu records hold it) against grep -c -a -F:\n",
                tebo::sjis::toUtf8Lossy(text).c_str(), found);
    columns();
    std::vector<Task> searchTasks = {
        {nullptr,
         [&] {
             if (!tebo::store::searchDataFile(original, text, tebo::store::SearchRange::All, 0))
                 die("search failed");
         }},
        {nullptr,
         [&] {
             run({"grep", "-c", "-a", "-F", text, original});
         }},
        // grep holds the whole file as one line (a data file has no line ends), which costs it
        // memory; reading the file once is the floor any search has.
        {nullptr,
         [&] {
             run({"cat", original});
         }},
    };
    const std::string utf8 = tebo::sjis::toUtf8Lossy(text);
    if (haveTool)
        searchTasks.push_back({nullptr, [&] {
                                   run({tebo, "--home", dir, "search", original, utf8});
                               }});
    const auto searchTimes = sideBySide(runs, searchTasks);
    line("searchDataFile (in process)", searchTimes[0]);
    if (haveTool) line("tebo search (process)", searchTimes[3]);
    line("grep -c -a -F (process)", searchTimes[1]);
    line("cat to /dev/null (process)", searchTimes[2]);
    ratio("search / grep", searchTimes[haveTool ? 3 : 0], searchTimes[1], 1.5);
    std::printf("  %-44s %9.2f %9.2f\n", "search in process / cat",
                searchTimes[0].best() / searchTimes[2].best(),
                searchTimes[0].median() / searchTimes[2].median());

    if (ownDir) std::filesystem::remove_all(dir);
    return 0;
}
