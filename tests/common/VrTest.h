#pragma once

#include <QApplication>
#include <QTest>

#include "EngineTypes.h"
#include "ModalWatchdog.h"
#include "TestSandbox.h"

// Like QTEST_MAIN, but the test runs inside a fresh sandbox: its own HOME,
// XDG folders and working folder, removed when the test ends. The program
// writes per-user settings and unpacks archives, and tests must neither touch
// the user's files nor each other's when CTest runs them in parallel. As the
// program's start-up does, every family of the engine registers its types
// first. A watchdog fails the running test, naming the box, when the
// program waits on a modal box that nothing closes (see ModalWatchdog.h).
#define VR_TEST_MAIN(TestObject) VR_TEST_MAIN_WITH(TestObject, EngineTypes::registerAll())

// The same without the registration, for a test of the registration itself.
#define VR_TEST_MAIN_UNREGISTERED(TestObject) VR_TEST_MAIN_WITH(TestObject, (void)0)

#define VR_TEST_MAIN_WITH(TestObject, registration)               \
    int main(int argc, char **argv)                               \
    {                                                             \
        VR_TEST_RUN(TestObject, registration)                     \
    }

// VR_TEST_MAIN for a test that also starts itself as a child process: a run
// whose first argument is childArgument calls childMain(argc, argv) instead
// and returns its status, in the sandbox of the test that started it.
#define VR_TEST_MAIN_WITH_CHILD(TestObject, childArgument, childMain)  \
    int main(int argc, char **argv)                                     \
    {                                                                   \
        if (argc > 1 && qstrcmp(argv[1], childArgument) == 0)           \
            return childMain(argc, argv);                               \
        VR_TEST_RUN(TestObject, EngineTypes::registerAll())             \
    }

#define VR_TEST_RUN(TestObject, registration)                     \
    TestSandbox sandbox;                                          \
    if (!sandbox.isValid())                                       \
        return 2;                                                 \
    QApplication app(argc, argv);                                 \
    app.setAttribute(Qt::AA_Use96Dpi, true);                      \
    registration;                                                 \
    ModalWatchdog watchdog;                                       \
    TestObject tc;                                                \
    const int status = QTest::qExec(&tc, argc, argv);             \
    return watchdog.firedOutsideTests() ? 1 : status;
