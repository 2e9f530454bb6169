// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/infoPackageEntry.h"

#include "format/fileHash.h"
#include "format/lineEnd.h"
#include "format/listing.h"
#include "format/packageInfo.h"

// Feeds the i.nfo to a PackageInfo line by line, then builds the entry only if its size, hash and
// file name all pass.
std::optional<SumEntry> InfoPackageEntry::of(const QByteArray& info)
{
    PackageInfo package{QString()};
    for (const QByteArray& line : info.split('\n'))
        package.addLine(QString::fromUtf8(withoutLineEnd(line).constData()));
    const QString name = package.packageFile();
    // Lower-cased before the check, so either case is accepted and the entry holds one spelling.
    const QString hash = package.packageHash().value_or(QString()).trimmed().toLower();
    if (!package.packageBytes() || !isSha256Text(hash) || name.startsWith(QLatin1Char('/')) ||
        isRefusedName(name) || !SumFile::isListableName(name))
        return std::nullopt;
    return SumEntry{hash.toLatin1(), *package.packageBytes(), name};
}
