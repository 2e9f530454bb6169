// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoReport.h"

#include <QTextStream>

#include <algorithm>

static QString located(const QString& file, int line, const QString& message)
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

void RepoReport::add(const QString& file, int line, const QString& message)
{
    output.append(located(file, line, message));
    status = std::max(status, 1);
}

void RepoReport::addWarning(const QString& file, int line, const QString& message)
{
    output.append(located(file, line, QStringLiteral("warning: ") + message));
}

void RepoReport::failed(const QString& line)
{
    errors.append(line);
    status = std::max(status, 1);
}

// An empty line still sets the status to 2, and a later failed() cannot bring it down to 1.
void RepoReport::refused(const QString& line)
{
    if (!line.isEmpty())
        errors.append(line);
    status = 2;
}

void RepoReport::append(const RepoReport& other)
{
    output += other.output;
    errors += other.errors;
    status = std::max(status, other.status);
}

int RepoReport::print(QTextStream& out, QTextStream& err) const
{
    for (const QString& line : errors)
        err << line << '\n';
    for (const QString& line : output)
        out << line << '\n';
    return status;
}

QString RepoReport::counted(qsizetype n, const char* noun)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) +
           (n == 1 ? QString() : QStringLiteral("s"));
}
