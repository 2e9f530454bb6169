// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"

#include "packageInfo.h"

#include <QFile>

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Line by line and never more than a line's limit at once: a listing of
    // any size costs no more memory than the entries kept.
    while (!file.atEnd() && entries.size() < MaxListingEntries) {
        // readLine(n) reads n - 1 bytes at most.
        const QByteArray line = file.readLine(MaxListingLine + 1);
        if (!line.endsWith('\n') && !file.atEnd()) {
            while (!file.atEnd() && !file.readLine(MaxListingLine + 1).endsWith('\n')) {
            }
            continue;
        }
        // Each line on its own: a sequence cut at the end of the file is a
        // replacement character like any other bad byte, not dropped.
        QString entry = QString::fromUtf8(PackageInfo::withoutLineEnd(line));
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
