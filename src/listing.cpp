// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"

#include <QFile>
#include <QTextStream>

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QTextStream stream(&file);
    for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine()) {
        if (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        entries.append(line);
    }
    return entries;
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
