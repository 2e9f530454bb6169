// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "QDaemonApp.h"
#include "engine/globals.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

// Like QTEST_MAIN, with the program's own application object started from a
// fresh program directory, so that prog_dir points there (testProgramDir()).
inline QString& testProgramDirStorage()
{
    // A static inside an inline function is one object for the whole program, whichever source
    // files include this header.
    static QString dir;
    return dir;
}
// The read-only way to the directory, for use in tests. It is empty until BUNDOR_TEST_MAIN fills
// it, and then ends with a slash.
inline const QString& testProgramDir()
{
    return testProgramDirStorage();
}

// The application gets a first argument that lies in the temporary directory, while qExec() gets
// the real arguments. The buffers start and arguments are locals of main(), so the pointers handed
// to the application hold until it returns.
#define BUNDOR_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QTemporaryDir programDir;                                                                  \
        testProgramDirStorage() = programDir.path() + QLatin1Char('/');                            \
        QByteArray start = (testProgramDir() + QStringLiteral("Bundor")).toLocal8Bit();            \
        std::vector<char*> arguments(argv, argv + argc);                                           \
        arguments[0] = start.data();                                                               \
        a = new QDaemonApp(argc, arguments.data());                                                \
        prog_dir = testProgramDir();                                                               \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
