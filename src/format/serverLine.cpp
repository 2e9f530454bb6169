// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLine.h"

static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

std::optional<ServerLine> readServerLine(const QString& line)
{
    if (line.isEmpty() || line == QLatin1String(" "))
        return std::nullopt;
    qsizetype end = line.size();
    while (end > 0 && isBlank(line.at(end - 1)))
        --end;
    qsizetype word = end;
    while (word > 0 && !isBlank(line.at(word - 1)))
        --word;
    qsizetype urlEnd = word;
    while (urlEnd > 0 && isBlank(line.at(urlEnd - 1)))
        --urlEnd;
    const QStringView last = QStringView(line).mid(word, end - word);
    if (urlEnd == 0 || urlEnd == word || last.size() <= 4 ||
        !last.startsWith(QLatin1String("key=")))
        return ServerLine{line, QString()};
    return ServerLine{line.left(urlEnd), last.mid(4).toString()};
}

QString serverLineText(const QString& url, const QString& key)
{
    return url + QStringLiteral(" key=") + key;
}
