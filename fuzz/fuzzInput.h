// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share: the readers under test take file names, a
// failed property must stop the run with the case that broke it, and the
// program's debug lines (the page's markers, once per input) stay out of the
// run's output.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

/// Passes every message but debug ones on to Qt's own handler.
inline void dropDebugMessages(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);
/// Qt's handler, replaced before any target code runs.
inline const QtMessageHandler qtMessageHandler = qInstallMessageHandler(dropDebugMessages);

inline void dropDebugMessages(QtMsgType type, const QMessageLogContext& context,
                              const QString& message)
{
    if (type != QtDebugMsg)
        qtMessageHandler(type, context, message);
}

/// A file of this process's own, removed when the run ends. Its name is as
/// long whatever the process id, so that the paths the readers take are the
/// same from one run to the next.
class FuzzFile {
public:
    FuzzFile()
        : path(QDir::tempPath() +
               QStringLiteral("/bundor-fuzz-%1").arg(qint64(getpid()), 10, 10, QLatin1Char('0')))
    {
    }
    ~FuzzFile() { QFile::remove(path); }
    const QString path;
};

/// data written to a file of this process's own, whose name is returned.
inline QString fuzzFile(const uint8_t* data, size_t size)
{
    static const FuzzFile fuzzed;
    const QString& path = fuzzed.path;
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
