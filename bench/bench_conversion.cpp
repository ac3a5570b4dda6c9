// SPDX-License-Identifier: GPL-3.0-or-later
// Text conversion of a full data file (32767 records) in both forms, side by side with copying
// the data file.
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
#include "output/conversion.h"
#include "store/datafile.h"

extern char** environ;

namespace {

using namespace tebo;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;
constexpr uint32_t kSeed = 1;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench_conversion: %s\n", message.c_str());
    std::exit(1);
}

void spawnCopy(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        die("cannot start /bin/cp");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("/bin/cp failed");
}

// The median of kRepetitions runs of measured; prepare runs before each, untimed.
double median(const std::function<void()>& measured, const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        if (prepare) prepare();
        const auto start = Clock::now();
        measured();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tebo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) die("cannot make a temporary directory");
    const fs::path dir = pattern;
    const std::string data = (dir / "TEBO01.DAT").string();
    const std::string copy = (dir / "COPY.DAT").string();
    const std::string text = (dir / "OUT.TXT").string();
    const std::string back = (dir / "BACK.DAT").string();
    const int n = store::kMaxRecords;

    std::string error;
    if (!bench::writeDataFile(data, n, kSeed, &error)) die(error);
    std::printf("data file: %d records, %.1f MB\n", n,
                static_cast<double>(fs::file_size(data)) / 1e6);

    struct Row {
        std::string operation;
        double ms;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"cp of the data file", median([&] { spawnCopy(data, copy); }, [&] { fs::remove(copy); })});
    // The import writes its new file to the disk before it takes the old one's place.
    rows.push_back({"cp + fsync of the copy", median(
                                                  [&] {
                                                      spawnCopy(data, copy);
                                                      const int fd = ::open(copy.c_str(), O_RDONLY);
                                                      if (fd < 0 || ::fsync(fd) != 0) die("fsync");
                                                      ::close(fd);
                                                  },
                                                  [&] { fs::remove(copy); })});
    const output::ConversionTable table = output::builtInConversionTable();
    for (output::Format format : {output::Format::Csv, output::Format::Crs}) {
        const char* name = format == output::Format::Csv ? "CSV" : "CRS";
        output::ExportOptions options;
        options.comments = true;
        rows.push_back({std::string("export as ") + name + " with comments", median([&] {
                            const auto r =
                                output::exportRecords(data, text, format, table, options);
                            if (r.records != n) die("export: " + r.error);
                        })});
        std::printf("%s text: %.1f MB\n", name, static_cast<double>(fs::file_size(text)) / 1e6);
        rows.push_back({std::string("reading of the ") + name + " text only", median([&] {
                            const auto in = output::readImportInput(text, &error);
                            if (!in) die(error);
                            const auto records =
                                output::parseRecords(*in, format, output::convertedFields(table));
                            if (records.size() != static_cast<size_t>(n)) die("parse");
                        })});
        rows.push_back({std::string("import of the ") + name + " text", median([&] {
                            const auto r = output::importRecords(back, text, format, table, true);
                            if (r.records != n) die("import: " + r.error);
                        })});
    }

    const double cp = rows.front().ms;
    std::printf("\nmedian of %d runs\n%-38s %12s %10s\n", kRepetitions, "operation", "ms", "x cp");
    for (const Row& row : rows)
        std::printf("%-38s %12.3f %10.3f\n", row.operation.c_str(), row.ms, row.ms / cp);
    fs::remove_all(dir);
    return 0;
}
