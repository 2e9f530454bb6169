// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverIndex.h"

#include "format/fieldLine.h"
#include "format/lineEnd.h"
#include "format/lineReader.h"
#include "format/listing.h"

#include <QFile>

// Reads the index a line at a time and turns each line of four fields into a package, skipping
// lines that do not fit instead of giving up. Names and folders go through isRefusedName(), so no
// entry returned has a ".." component or one of the cache's own names. indexedRow() then makes the
// text that shows such a package.
QList<IndexedPackage> readServerIndex(const QString& path)
{
    QList<IndexedPackage> packages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return packages;
    LineReader reader(file, MaxIndexLine, MaxListingBytes);
    // Counts packages accepted, not lines read: a skipped line takes no place.
    while (packages.size() < MaxListingEntries) {
        const std::optional<QByteArrayView> line = reader.next();
        if (!line)
            break;
        const std::optional<QStringList> fields =
            splitFields(QString::fromUtf8(withoutLineEnd(*line)));
        if (!fields || fields->size() != 4)
            continue;
        IndexedPackage package{fields->at(0), fields->at(1), fields->at(2), fields->at(3)};
        // The name is a package directory, never a path of its own.
        if (package.name.isEmpty() || package.name.contains(QLatin1Char('/')) ||
            package.folder.startsWith(QLatin1Char('/')) || isRefusedName(package.folder) ||
            isRefusedName(package.name))
            continue;
        packages.append(package);
    }
    return packages;
}

QString indexedRow(const IndexedPackage& package)
{
    return package.folder.isEmpty() ? package.name
                                    : package.name + IndexedRowSeparator + package.folder;
}
