// SPDX-License-Identifier: GPL-3.0-or-later
// Qt Test classes of one folder built into one program: each file registers its class with
// TEBO_QTEST(Class) in place of QTEST_MAIN, and the program runs the class its first argument
// names ("frame_ui_qtests MainWindowTest -v2"), with the rest of the arguments for Qt Test.
#pragma once

#include <QObject>

#include <memory>

namespace tebo::test {

using QTestFactory = std::unique_ptr<QObject> (*)();

// Makes the class known to the program's main under name; file is the test's source, for
// QFINDTESTDATA. Answers true, so the registration can initialise a constant.
bool registerQTest(const char* name, const char* file, QTestFactory make);

}  // namespace tebo::test

#define TEBO_QTEST(TestObject)                                                           \
    namespace {                                                                          \
    [[maybe_unused]] const bool teboQTestRegistered = ::tebo::test::registerQTest(       \
        #TestObject, __FILE__, [] { return std::unique_ptr<QObject>(new TestObject); }); \
    }
