// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting and searching a full data file (32767 generated records), side by side with the
// system tools doing the same amount of file work: the sort against cp of the same file, the
// search against grep -c -a -F of the same bytes. Prints each time and the ratios.
//
//   bench_sortsearch [--dir DIR] [--records N] [--runs R]
//
// DIR (default: a new directory under $TMPDIR or /tmp) holds the files; it should be on the
// disk the data files live on, since the sort flushes its result to the disk and cp does not.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datagen.h"
#include "store/search.h"
#include "store/sort.h"
#include "teboutil/sjis.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_sortsearch: %s\n", message.c_str());
    std::exit(1);
}

// Runs a program with arguments (no shell), output to /dev/null; returns its exit code.
int run(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) die("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The best of runs timings of work, in milliseconds; prepare runs untimed before each.
double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const auto start = Clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) die("cannot copy " + from + ": " + ec.message());
}

std::string selfDirectory() {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string p(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return p.substr(0, p.rfind('/'));
}

void line(const char* what, double ms) { std::printf("  %-44s %9.2f ms\n", what, ms); }
void ratio(const char* what, double ours, double theirs, double target) {
    std::printf("  %-44s %9.2f   (target %.1f: %s)\n", what, ours / theirs, target,
                ours / theirs <= target ? "met" : "NOT met");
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
    std::printf("%d records (%ld bytes) in %s, best of %d runs\n", records,
                static_cast<long>(std::filesystem::file_size(original)), dir.c_str(), runs);

    // Sorting: every run starts from the generated (unsorted) order.
    std::printf("sort by reading (key 0) against cp of the same file:\n");
    const auto fresh = [&] { copyFile(original, work); };
    const double sortMs = bestOf(runs, fresh, [&] {
        if (tebo::store::sortDataFile(work, 0, {}, &error) != tebo::store::SortOutcome::Sorted)
            die(error);
    });
    const double cpMs = bestOf(runs, nullptr, [&] { run({"cp", original, copy}); });
    const double cpSyncMs = bestOf(runs, nullptr, [&] {
        run({"cp", original, copy});
        run({"sync", copy});
    });
    line("sortDataFile (in process)", sortMs);
    double toolSortMs = 0;
    if (haveTool) {
        toolSortMs = bestOf(runs, fresh, [&] {
            run({tebo, "--home", dir, "sort", work, "--key", "0"});
        });
        line("tebo sort (process)", toolSortMs);
    }
    line("cp (process)", cpMs);
    line("cp, then sync of the copy (process)", cpSyncMs);
    ratio("sort / cp", haveTool ? toolSortMs : sortMs, cpMs, 3.0);
    ratio("sort / cp with sync (both flush to disk)", haveTool ? toolSortMs : sortMs, cpSyncMs,
          3.0);

    // Searching: a text from one record's telephone number, shortened until a few records
    // hold it.
    tebo::store::Record probe;
    std::FILE* in = std::fopen(original.c_str(), "rb");
    if (!in || std::fseek(in, static_cast<long>(records / 2) * 1024, SEEK_SET) != 0 ||
        std::fread(probe.data(), 1, 1024, in) != 1024)
        die("cannot read the generated file");
    std::fclose(in);
    std::string text(probe.text(166, 12));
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
    const double searchMs = bestOf(runs, nullptr, [&] {
        if (!tebo::store::searchDataFile(original, text, tebo::store::SearchRange::All, 0))
            die("search failed");
    });
    const double grepMs = bestOf(runs, nullptr, [&] {
        run({"grep", "-c", "-a", "-F", text, original});
    });
    line("searchDataFile (in process)", searchMs);
    double toolSearchMs = 0;
    if (haveTool) {
        const std::string utf8 = tebo::sjis::toUtf8Lossy(text);
        toolSearchMs = bestOf(runs, nullptr, [&] {
            run({tebo, "--home", dir, "search", original, utf8});
        });
        line("tebo search (process)", toolSearchMs);
    }
    line("grep -c -a -F (process)", grepMs);
    // grep holds the whole file as one line (a data file has no line ends), which costs it
    // memory; reading the file once is the floor any search has.
    const double catMs = bestOf(runs, nullptr, [&] { run({"cat", original}); });
    line("cat to /dev/null (process)", catMs);
    ratio("search / grep", haveTool ? toolSearchMs : searchMs, grepMs, 1.5);
    std::printf("  %-44s %9.2f\n", "search in process / cat", searchMs / catMs);

    if (ownDir) std::filesystem::remove_all(dir);
    return 0;
}
