// SPDX-License-Identifier: GPL-2.0-or-later
// The state files' targets compare the file read whole with each of its lines
// read alone: a few whole lines of the input, so that a run stays cheap.
#pragma once

#include "fuzzInput.h"

#include <QFile>
#include <QList>

/// The readers say on stderr that they skipped a line, once a file and so
/// several times a run: by design, and too slow to print on every run.
inline void dropSkippedLines(QtMsgType type, const QMessageLogContext& context,
                             const QString& message);
/// The handler before it: fuzzInput.h's.
inline const QtMessageHandler beforeSkippedLines = qInstallMessageHandler(dropSkippedLines);

inline void dropSkippedLines(QtMsgType type, const QMessageLogContext& context,
                             const QString& message)
{
    if (!message.contains(QLatin1String("skipped that cannot be read")))
        beforeSkippedLines(type, context, message);
}

/// So many lines are taken at most: enough for the rule, few enough to read
/// each alone on every run.
constexpr qsizetype fuzzStateLines = 8;

/// The whole lines of data, without their line feeds, up to fuzzStateLines.
inline QList<QByteArray> firstLines(const uint8_t* data, size_t size)
{
    QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    lines.removeLast();
    if (lines.size() > fuzzStateLines)
        lines.resize(fuzzStateLines);
    return lines;
}

/// lines, each with its line feed, written to the run's file; its name.
inline QString fuzzFile(const QList<QByteArray>& lines)
{
    const QByteArray text = lines.join('\n') + (lines.isEmpty() ? "" : "\n");
    return fuzzFile(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
}

/// line with its line feed, alone in the file at path.
inline void writeLineAlone(const QString& path, const QByteArray& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') != line.size() + 1)
        std::abort();
}
