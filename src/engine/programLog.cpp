// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/programLog.h"

#include "format/utcTime.h"
#include "format/wholeFile.h"

#include <QDateTime>
#include <QFile>
#include <QtGlobal>

#include <cstring>

ProgramLog& ProgramLog::instance()
{
    static ProgramLog log;
    return log;
}

void ProgramLog::open(const QString& file)
{
    path = file;
}

void ProgramLog::write(const QString& message)
{
    if (path.isEmpty())
        return;
    QString entry = QString::fromLatin1(UtcTime::text(QDateTime::currentDateTimeUtc())) +
                    QLatin1Char(' ') + message;
    entry.replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(entry.toUtf8() + '\n');
    const qint64 size = file.size();
    file.close();
    if (size > maxBytes)
        cut();
}

// The newest keptBytes stay, from the first whole entry among them.
void ProgramLog::cut()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.seek(file.size() - keptBytes);
    QByteArray kept = file.read(keptBytes);
    file.close();
    qsizetype start = 0;
    while ((start = kept.indexOf('\n', start)) >= 0 && kept.mid(start + 1, 2) == "  ")
        ++start;
    kept.remove(0, start < 0 ? kept.size() : start + 1);
    // Not cut, the log stays whole: a warning here would come back to the log.
    QString error;
    WholeFile::write(path, kept, error);
}

static QtMessageHandler standardError = nullptr;

static void logWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    standardError(type, context, message);
    // Qt's own categories are its debugging aids, not Bundor's news.
    const bool own = !context.category || std::strcmp(context.category, "default") == 0;
    if (type != QtDebugMsg && type != QtInfoMsg && own)
        ProgramLog::instance().write(message);
}

void ProgramLog::keepWarnings()
{
    if (!standardError)
        standardError = qInstallMessageHandler(logWarning);
}
