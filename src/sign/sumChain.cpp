// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/sumChain.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"

#include <QCryptographicHash>
#include <QFileInfo>

// Finds what a file must be by going down a tree of sums from a given root. expected() asks sum()
// for the sum of the file's directory, and sum() asks expected() for that sum's own entry, so the
// two recurse upwards until they meet a stored sum, at the latest the root under the empty name.
// With a reader, sums are read on demand; without one, the caller takes the next path from
// nextSum() and gives its bytes to addSum() until nextSum() returns none.
SumChain::SumChain(const SumFile& root, SumReader reader) : read(std::move(reader))
{
    sums.insert(QString(), {root, QString()});
}

bool SumChain::matches(const QByteArray& data, const SumEntry& entry)
{
    return data.size() == entry.size &&
           QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() == entry.sha256;
}

bool SumChain::fileMatches(const QString& path, const SumEntry& entry)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() == entry.size &&
           fileSha256(path) == QLatin1String(entry.sha256);
}

SumChain::Loaded SumChain::checked(const QString& path, const SumEntry& entry,
                                   const QByteArray& data)
{
    Loaded loaded;
    // Only null means unread. Empty data goes on to matches() and is a valid sum without entries
    // when its entry has size 0.
    if (data.isNull())
        loaded.error = QStringLiteral("%1 cannot be read").arg(path);
    else if (!matches(data, entry))
        loaded.error = QStringLiteral("%1 does not match its entry").arg(path);
    else
        loaded.sum = SumFile::parse(data);
    if (loaded.error.isNull() && !loaded.sum.isValid())
        loaded.error = path + QStringLiteral(": ") + loaded.sum.errorString();
    return loaded;
}

// The directory of the sum at path ("a/b"); null when path names no sum
// below the root.
static QString sumDir(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The root's own sum has one part and gets null, so addSum() can never replace the root.
    if (parts.size() < 2 || parts.last() != ServerLayout::sumName())
        return QString();
    parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

static QString sumPath(const QString& dir)
{
    return ServerLayout::sumFile(QLatin1Char('/') + dir);
}

SumChain::Loaded SumChain::sum(const QString& dir)
{
    const auto found = sums.constFind(dir);
    if (found != sums.cend())
        return *found;
    const QString path = sumPath(dir);
    const Expected parent = expected(path);
    // Without a reader nothing is settled here: addSum() may bring the sum later.
    if (!read)
        return {SumFile(),
                parent.entry ? QStringLiteral("%1 is not fetched yet").arg(path) : parent.error};
    const Loaded loaded = parent.entry ? checked(path, *parent.entry, read(path, *parent.entry))
                                       : Loaded{SumFile(), parent.error};
    // Failures are stored too, so a sum that failed with a reader is not read again.
    sums.insert(dir, loaded);
    return loaded;
}

std::optional<SumChain::Step> SumChain::nextSum(const QString& path)
{
    const std::optional<ServerLayout::SumPlace> place = ServerLayout::sumPlace(path);
    QStringList dirs; // the file's directory and those above it, the root's left out
    // Climbs from the file's directory and puts the topmost first: if "a" lists the sum of "a/b",
    // dirs becomes {"a", "a/b"}.
    for (QString dir = place ? place->dir : QString(); !dir.isEmpty();) {
        dirs.prepend(dir);
        const auto above = ServerLayout::sumPlace(sumPath(dir));
        dir = above ? above->dir : QString();
    }
    for (const QString& dir : std::as_const(dirs)) {
        const auto found = sums.constFind(dir);
        if (found != sums.cend() && !found->error.isNull())
            return std::nullopt;
        if (found != sums.cend())
            continue;
        // The sums above dir are all stored by now, so expected() answers without calling the
        // reader.
        const Expected entry = expected(sumPath(dir));
        if (!entry.entry)
            return std::nullopt;
        return Step{sumPath(dir), *entry.entry};
    }
    return std::nullopt;
}

bool SumChain::addSum(const QString& path, const QByteArray& data)
{
    const QString dir = sumDir(path);
    if (dir.isNull())
        return false;
    const auto found = sums.constFind(dir);
    // A sum already stored is kept and data is not looked at; the result tells whether the stored
    // one held.
    if (found != sums.cend())
        return found->error.isNull();
    const Expected entry = expected(path);
    if (!entry.entry || !matches(data, *entry.entry))
        return false;
    const Loaded loaded = checked(path, *entry.entry, data);
    // Data that matches its entry but does not parse is stored as a failure, because other bytes
    // would not have the same hash.
    sums.insert(dir, loaded);
    return loaded.error.isNull();
}

SumChain::Expected SumChain::expected(const QString& path)
{
    const std::optional<ServerLayout::SumPlace> place = ServerLayout::sumPlace(path);
    if (!place)
        return {std::nullopt, QStringLiteral("%1 is not a name a sum lists").arg(path)};
    const Loaded parent = sum(place->dir);
    if (!parent.error.isNull())
        return {std::nullopt, parent.error};
    const std::optional<SumEntry> entry = parent.sum.entry(place->name);
    if (!entry)
        return {std::nullopt,
                QStringLiteral("%1 does not list %2")
                    .arg(ServerLayout::sumFile(QLatin1Char('/') + place->dir), place->name)};
    return {entry, QString()};
}
