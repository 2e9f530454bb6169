// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"

#include "format/lineEnd.h"
#include "format/lineReader.h"

#include <QFile>

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    LineReader reader(file, MaxListingLine);
    qint64 kept = 0;
    while (entries.size() < MaxListingEntries) {
        const std::optional<QByteArrayView> line = reader.next();
        if (!line)
            break;
        kept += line->size();
        if (kept > MaxListingBytes)
            break;
        entries.append(listingEntry(withoutLineEnd(*line)));
    }
    return entries;
}

QString listingEntry(QByteArrayView line)
{
    // Each line on its own: a sequence cut at the end of the file is a
    // replacement character like any other bad byte, not dropped.
    QString entry = QString::fromUtf8(line);
    if (entry.endsWith(QLatin1Char(' ')))
        entry.chop(1);
    return entry;
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
