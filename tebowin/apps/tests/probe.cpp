// SPDX-License-Identifier: GPL-3.0-or-later
// A program the start tests run: writes each argument after the first on its own line into the
// file the first one names, after waiting the milliseconds of $PROBE_DELAY_MS; carries version
// keys as a companion program would.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (const char* delay = std::getenv("PROBE_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    std::ofstream out(std::string(argv[1]) + ".part");
    for (int i = 2; i < argc; ++i) out << argv[i] << '\n';
    out.close();
    // Complete at once under its name, so a reader never sees half of it.
    std::rename((std::string(argv[1]) + ".part").c_str(), argv[1]);
    return 0;
}
