// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZApplication.h"

#include <QTest>

// Like QTEST_MAIN, but the application object is the toolkit's own.
#define ZTEST_MAIN(TestObject)                                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        ZApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
