// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests share: a scratch directory per test, file bytes, and running the tool.
#pragma once

#include <string>
#include <vector>

namespace tebo::test {

// A fresh directory, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
long fileSize(const std::string& path);  // -1 when missing

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program of the build (TEBO_BIN, else beside the test) with arguments, no shell.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {});
// "tebo --home HOME args..."
RunResult runTebo(const std::string& home, const std::vector<std::string>& args);

}  // namespace tebo::test
