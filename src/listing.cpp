// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"

#include "packageInfo.h"

#include <QFile>

#include <utility>

QStringList readListing(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Read in blocks and cut into lines where they lie: a listing of any
    // size costs no more memory than the entries kept, a block and a line's
    // limit; reading line by line cost more than the rest.
    constexpr qint64 Block = 64 * 1024;
    QByteArray buffer;
    qsizetype start = 0;
    bool skipping = false; // in a line longer than the limit
    qint64 kept = 0;
    // False once the listing holds all it may.
    const auto keep = [&](QByteArrayView line) {
        kept += line.size();
        if (entries.size() >= MaxListingEntries || kept > MaxListingBytes)
            return false;
        // Each line on its own: a sequence cut at the end of the file is a
        // replacement character like any other bad byte, not dropped.
        QString entry = QString::fromUtf8(PackageInfo::withoutLineEnd(line));
        if (entry.endsWith(QLatin1Char(' ')))
            entry.chop(1);
        entries.append(entry);
        return true;
    };
    for (;;) {
        const qsizetype end = buffer.indexOf('\n', start);
        if (end < 0) {
            // What is left begins a line that ends in a later block.
            buffer.remove(0, start);
            start = 0;
            if (buffer.size() > MaxListingLine) {
                skipping = true;
                buffer.clear();
            }
            const QByteArray more = file.read(Block);
            if (more.isEmpty()) {
                if (!skipping && !buffer.isEmpty())
                    keep(buffer);
                break;
            }
            buffer += more;
            continue;
        }
        const QByteArrayView line(buffer.constData() + start, end + 1 - start);
        start = end + 1;
        if (std::exchange(skipping, false) || line.size() > MaxListingLine)
            continue;
        if (!keep(line))
            break;
    }
    return entries;
}

bool hasDotDotComponent(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
