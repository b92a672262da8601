#pragma once

#include <QTest>

class QObject;

// Runs a test object as QTest::qExec does, with Qt SQL's warnings about
// connections as failures of the test during which they come: a connection
// added under a name in use replaces the one that held it, and one removed
// while in use leaves its queries without a driver, and Qt only warns.
class TestRun {
public:
    static int exec(QObject& test, int argc, char** argv);
};

// For test programs without an application object.
#define KELMORA_TEST_MAIN_APPLESS(TestClass)    \
    int main(int argc, char** argv)             \
    {                                           \
        TestClass test;                         \
        QTEST_SET_MAIN_SOURCE_PATH              \
        return TestRun::exec(test, argc, argv); \
    }

// For test programs of widgets that need no database.
#define KELMORA_TEST_MAIN_WIDGETS(TestClass)     \
    int main(int argc, char** argv)              \
    {                                            \
        QApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestClass test;                          \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return TestRun::exec(test, argc, argv);  \
    }
