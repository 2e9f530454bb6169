// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLine.h"

#include "format/serverLayout.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

// Turns lines of the server list into URL and key pairs and back. Both the file reader and the
// reader of typed lines go through readServerLine, which splits from the right; only typed lines
// are then checked for a fetchable URL and a base64 alphabet.
static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

std::optional<ServerLine> readServerLine(const QString& line)
{
    if (line.isEmpty() || line == QLatin1String(" ") || line.startsWith(QLatin1Char('#')))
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
    // A bare "key=", or a key with no URL before it, leaves the whole line as the URL, blanks
    // included.
    if (urlEnd == 0 || urlEnd == word || last.size() <= 4 ||
        !last.startsWith(QLatin1String("key=")))
        return ServerLine{line, QString()};
    return ServerLine{line.left(urlEnd), last.mid(4).toString()};
}

static bool isBase64(const QString& text)
{
    // True for empty text, so a typed line without a key passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '+' || u == '/' || u == '=';
    });
}

std::optional<ServerLine> readTypedServerLine(const QString& line)
{
    std::optional<ServerLine> read = readServerLine(line);
    if (!read)
        return std::nullopt;
    while (read->url.endsWith(QLatin1Char('/')))
        read->url.chop(1);
    // The check needs a path ending with "/", so one is lent to it, not stored.
    if (!ServerLayout::isPlainServerUrl(read->url + QLatin1Char('/')) || !isBase64(read->key))
        return std::nullopt;
    return read;
}

QList<ServerLine> readServerList(const QString& path)
{
    QList<ServerLine> servers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return servers;
    QTextStream stream(&file);
    // Only a null string means the end; an empty line is not null and reading goes on.
    for (QString text = stream.readLine(); !text.isNull(); text = stream.readLine())
        if (const std::optional<ServerLine> line = readServerLine(text))
            servers.append(*line);
    return servers;
}

QString serverLineText(const QString& url, const QString& key)
{
    return key.isEmpty() ? url : url + QStringLiteral(" key=") + key;
}
