// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"

#include "lineEnd.h"

#include <QFile>

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Line by line and never more than a line's limit at once: a listing of
    // any size costs no more memory than the entries kept. One buffer takes
    // every line: a line's limit allocated per line cost more than the rest.
    QByteArray buffer(MaxListingLine + 1, Qt::Uninitialized);
    const auto readLine = [&] {
        // readLine(data, n) reads n - 1 bytes at most.
        const qint64 length = file.readLine(buffer.data(), buffer.size());
        return QByteArrayView(buffer.constData(), qMax<qint64>(length, 0));
    };
    qint64 kept = 0;
    while (!file.atEnd() && entries.size() < MaxListingEntries) {
        const QByteArrayView line = readLine();
        if (!line.endsWith('\n') && !file.atEnd()) {
            while (!file.atEnd() && !readLine().endsWith('\n')) {
            }
            continue;
        }
        kept += line.size();
        if (kept > MaxListingBytes)
            break;
        // Each line on its own: a sequence cut at the end of the file is a
        // replacement character like any other bad byte, not dropped.
        QString entry = QString::fromUtf8(withoutLineEnd(line));
        if (entry.endsWith(QLatin1Char(' ')))
            entry.chop(1);
        entries.append(entry);
    }
    return entries;
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
