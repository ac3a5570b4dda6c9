// SPDX-License-Identifier: GPL-3.0-or-later
// A program the start tests run: writes each argument after the first on its own line into the
// file the first one names, after waiting the milliseconds of $PROBE_DELAY_MS; carries version
// keys as a companion program would. With $PROBE_OUT it writes there every argument and then
// "TEBO_HOME=" with that variable of its environment.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    const char* given = std::getenv("PROBE_OUT");
    if (argc < 2 && !given) return 2;
    if (const char* delay = std::getenv("PROBE_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    const std::string target = given ? given : argv[1];
    std::ofstream out(target + ".part");
    for (int i = given ? 1 : 2; i < argc; ++i) out << argv[i] << '\n';
    if (given) {
        const char* home = std::getenv("TEBO_HOME");
        out << "TEBO_HOME=" << (home ? home : "") << '\n';
    }
    out.close();
    // Complete at once under its name, so a reader never sees half of it.
    std::rename((target + ".part").c_str(), target.c_str());
    return 0;
}
