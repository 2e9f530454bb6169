// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLine.h"

#include <QFile>
#include <QTextStream>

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

QList<ServerLine> readServerList(const QString& path)
{
    QList<ServerLine> servers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return servers;
    QTextStream stream(&file);
    for (QString text = stream.readLine(); !text.isNull(); text = stream.readLine())
        if (const std::optional<ServerLine> line = readServerLine(text))
            servers.append(*line);
    return servers;
}

QString serverLineText(const QString& url, const QString& key)
{
    return url + QStringLiteral(" key=") + key;
}
