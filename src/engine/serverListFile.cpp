// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/serverListFile.h"

#include "format/lineEnd.h"
#include "format/serverLine.h"
#include "format/stateFile.h"

#include <QFile>

// More than any list of servers a phone keeps.
static constexpr qint64 MaxListBytes = 1024 * 1024;

ServerListFile::ServerListFile(const QString& listPath) : path(listPath) {}

bool ServerListFile::readLines(QList<QByteArray>& lines) const
{
    QFile file(path);
    // A missing file counts as an empty list, so that add() can write the first server.
    if (!file.exists())
        return true;
    // Too large a file is refused, not read in part: writing a part back would lose the rest.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxListBytes)
        return false;
    const QByteArray content = file.readAll();
    // Each piece keeps its line feed, so that joining them gives the same bytes again: "a\nb"
    // becomes "a\n" and "b".
    for (qsizetype start = 0; start < content.size();) {
        const qsizetype end = content.indexOf('\n', start);
        const qsizetype next = end < 0 ? content.size() : end + 1;
        lines.append(content.mid(start, next - start));
        start = next;
    }
    return true;
}

QString ServerListFile::text(const QByteArray& line)
{
    return QString::fromUtf8(withoutLineEnd(QByteArrayView(line)));
}

qsizetype ServerListFile::lineOf(const QList<QByteArray>& lines, int row)
{
    int servers = 0;
    // Only lines that parse as a server raise the count. With a comment, a server, a blank line
    // and a server, row 1 is index 3.
    for (qsizetype at = 0; at < lines.size(); ++at)
        if (readServerLine(text(lines.at(at))) && servers++ == row)
            return at;
    return -1;
}

QByteArray ServerListFile::typedLine(const QString& typed)
{
    // The line is built anew from the parsed URL and key, not copied as typed. An empty result
    // tells add() and replace() that it was no server.
    const std::optional<ServerLine> server = readTypedServerLine(typed);
    return server ? serverLineText(server->url, server->key).toUtf8() : QByteArray();
}

QString ServerListFile::line(int row) const
{
    QList<QByteArray> lines;
    if (!readLines(lines))
        return QString();
    const qsizetype at = lineOf(lines, row);
    return at < 0 ? QString() : text(lines.at(at));
}

ServerListFile::Edit ServerListFile::add(const QString& typed) const
{
    // Checked before the file is read, so a bad line leaves the file untouched.
    const QByteArray added = typedLine(typed);
    if (added.isEmpty())
        return Edit::NotAServer;
    QList<QByteArray> lines;
    if (!readLines(lines))
        return Edit::NotWritten;
    // A last line without its line feed gets one, in the file's own way.
    const bool crlf = !lines.isEmpty() && lines.first().endsWith("\r\n");
    // Otherwise the new server would run on from the text of the last line.
    if (!lines.isEmpty() && !lines.last().endsWith('\n'))
        lines.last().append(crlf ? "\r\n" : "\n");
    // The first line decides the line end for the new one; an empty list gets a plain line feed.
    lines.append(added + (crlf ? "\r\n" : "\n"));
    return write(lines);
}

ServerListFile::Edit ServerListFile::replace(int row, const QString& typed) const
{
    const QByteArray replacing = typedLine(typed);
    if (replacing.isEmpty())
        return Edit::NotAServer;
    QList<QByteArray> lines;
    if (!readLines(lines))
        return Edit::NotWritten;
    // The row is looked up in the lines just read, so a file that has become shorter since gives
    // NoSuchRow.
    const qsizetype at = lineOf(lines, row);
    if (at < 0)
        return Edit::NoSuchRow;
    // The line keeps its own line end.
    const QByteArray& old = lines.at(at);
    // 0 happens only for a last line without a line feed, which then stays without one.
    const qsizetype end = old.endsWith("\r\n") ? 2 : old.endsWith('\n') ? 1 : 0;
    lines[at] = replacing + old.right(end);
    return write(lines);
}

ServerListFile::Edit ServerListFile::remove(int row) const
{
    QList<QByteArray> lines;
    if (!readLines(lines))
        return Edit::NotWritten;
    const qsizetype at = lineOf(lines, row);
    if (at < 0)
        return Edit::NoSuchRow;
    // The line end goes with the line, so no blank line is left behind.
    lines.removeAt(at);
    return write(lines);
}

ServerListFile::Edit ServerListFile::write(const QList<QByteArray>& lines) const
{
    // Joined without a separator, since the lines carry their own ends.
    return StateFile::write(path, lines.join()) ? Edit::Written : Edit::NotWritten;
}
