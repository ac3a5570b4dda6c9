// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a folder's Qt Test program: the application QTEST_MAIN would make, then the one
// registered class the first argument names.
#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testsupport/ui/qtest.h"

namespace tebo::test {
namespace {

struct Registered {
    const char* file;
    QTestFactory make;
};

std::map<std::string, Registered>& registry() {
    static std::map<std::string, Registered> classes;
    return classes;
}

}  // namespace

bool registerQTest(const char* name, const char* file, QTestFactory make) {
    registry()[name] = Registered{file, make};
    return true;
}

}  // namespace tebo::test

int main(int argc, char* argv[]) {
    const auto& classes = tebo::test::registry();
    const auto found = argc > 1 ? classes.find(argv[1]) : classes.end();
    if (found == classes.end()) {
        std::fprintf(stderr, "usage: %s CLASS [Qt Test arguments]; the classes:\n",
                     argc > 0 ? argv[0] : "qtests");
        for (const auto& entry : classes) std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // Qt Test sees the program name and the arguments after the class.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;
    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const auto object = found->second.make();
    QTest::setMainSourcePath(found->second.file);
    return QTest::qExec(object.get(), count, args.data());
}
