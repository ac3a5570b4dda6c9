// SPDX-License-Identifier: GPL-3.0-or-later
// Cards for the postcard tests: records with the fields the printer reads, written in UTF-8;
// and the PDF tools that read the output back.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "store/record.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"

namespace tebo::prn::test {

struct Card {
    std::string name, zip, address1, address2, honorific;
};

inline store::Record makeRecord(const Card& c) {
    store::Record r;
    auto set = [&](const char* field, const std::string& utf8) {
        (void)r.setText(*store::fieldByName(field), sjis::lit(utf8));
    };
    set("名前", c.name);
    set("現住所の郵便番号", c.zip);
    set("現住所１", c.address1);
    set("現住所２", c.address2);
    set("宛名印刷の敬称", c.honorific);
    return r;
}

inline std::string fileOf(const std::vector<Card>& cards) {
    std::string bytes;
    for (const Card& c : cards) {
        const store::Record r = makeRecord(c);
        bytes.append(r.data(), store::kRecordSize);
    }
    return bytes;
}

// Runs a program found on the PATH (the PDF tools).
inline tebo::test::RunResult runTool(const std::string& tool,
                                     const std::vector<std::string>& args) {
    std::string command = tool;
    for (const auto& a : args) command += " '" + a + "'";
    command += " 2>&1";
    tebo::test::RunResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    r.exitCode = WEXITSTATUS(::pclose(pipe));
    return r;
}

// The value of "Key:" in pdfinfo's answer.
inline std::string infoField(const std::string& info, const std::string& key) {
    for (const auto& line : tebo::test::lines(info))
        if (line.rfind(key + ":", 0) == 0) {
            const size_t at = line.find_first_not_of(' ', key.size() + 1);
            return at == std::string::npos ? "" : line.substr(at);
        }
    return {};
}

}  // namespace tebo::prn::test
