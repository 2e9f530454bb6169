// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share: the readers under test take file names, and
// a failed property must stop the run with the case that broke it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

/// data written to a file of this process's own, whose name is returned.
inline QString fuzzFile(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/bundor-fuzz-%1").arg(getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

/// Aborts, so that libFuzzer keeps the input, when a property does not hold.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
