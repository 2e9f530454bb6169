// SPDX-License-Identifier: GPL-2.0-or-later
#include "command.h"

#include "main.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

QString shellQuote(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

static bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString buildCommand(const QString& templ, const QStringList& values)
{
    QString command;
    command.reserve(templ.size() + 64);
    for (int i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == QLatin1Char('%') && i + 1 < templ.size() && isAsciiDigit(templ.at(i + 1))) {
            int end = i + 1;
            int number = 0;
            while (end < templ.size() && isAsciiDigit(templ.at(end)) && number < 100)
                number = number * 10 + templ.at(end++).digitValue();
            if (number >= 1 && number <= values.size()) {
                command += shellQuote(values.at(number - 1));
                i = end - 1;
                continue;
            }
        }
        command += c;
    }
    return command;
}

bool runCommand(const QString& templ, const QStringList& values)
{
    // The shell would cut the command at a NUL, in the middle of a quoted value.
    for (const QString& value : values)
        if (value.contains(QChar(0)))
            return false;
    // Names reach the shell as their own UTF-8 bytes.
    const int status = std::system(buildCommand(templ, values).toUtf8().constData());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void fetchFile(const QString& local, const QString& url)
{
    const QString partial = local + QStringLiteral(".part");
    const bool fetched = runCommand(wget, {partial, url}) && QFileInfo::exists(partial);
    if (fetched && std::rename(QFile::encodeName(partial).constData(),
                               QFile::encodeName(local).constData()) == 0)
        return;
    QFile::remove(partial);
}
