// SPDX-License-Identifier: GPL-2.0-or-later
#include "problemLog.h"

// Stores each problem as finished text; a line number of 0 or less is left out.
void ProblemLog::add(const QString& file, int line, const QString& message)
{
    problems.append(line > 0 ? QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message)
                             : QStringLiteral("%1: %2").arg(file, message));
}
