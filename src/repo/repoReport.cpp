// SPDX-License-Identifier: GPL-2.0-or-later
#include "repoReport.h"

#include <QTextStream>

void RepoReport::add(const QString& file, int line, const QString& message)
{
    output.append(line > 0 ? QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message)
                           : QStringLiteral("%1: %2").arg(file, message));
    ++problems;
}

int RepoReport::print(QTextStream& out, QTextStream& err) const
{
    for (const QString& line : errors)
        err << line << '\n';
    for (const QString& line : output)
        out << line << '\n';
    return isClean() ? 0 : 1;
}
