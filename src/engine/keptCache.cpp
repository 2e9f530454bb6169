// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/keptCache.h"

#include "format/listing.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "sign/signedRoot.h"
#include "sign/sumFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

// The file in the kept folder naming the server whose files the cache holds.
static const char* const currentName = "current";

KeptCache::KeptCache(const QString& cacheDir) : cache(cacheDir) {}

QString KeptCache::keptName()
{
    return ServerLayout::keptName();
}

QString KeptCache::keptDir(const QString& server) const
{
    return cache + keptName() + QLatin1Char('/') +
           QString::fromLatin1(Sha256::of({server.toUtf8()}).toHex()) + QLatin1Char('/');
}

void KeptCache::markSigned(const QString& server) const
{
    QDir().mkpath(cache + keptName());
    QSaveFile file(cache + keptName() + QLatin1Char('/') + QLatin1String(currentName));
    if (file.open(QIODevice::WriteOnly))
        file.write(server.toUtf8());
    file.commit();
}

// Moves every entry of from (but spared) into to, leaving out what to has.
static void moveEntries(const QString& from, const QString& to, const QString& spared = QString())
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == spared)
            continue;
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const QFileInfo there(target);
        if (entry.isDir() && !entry.isSymLink() && there.isDir())
            moveEntries(entry.filePath(), target);
        else if (!there.exists() && !there.isSymLink())
            QFile::rename(entry.filePath(), target);
    }
}

void KeptCache::keep() const
{
    const QString marker = cache + keptName() + QLatin1Char('/') + QLatin1String(currentName);
    QFile file(marker);
    const QString server =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    file.close();
    QFile::remove(marker);
    if (server.isEmpty())
        return;
    // A visit before this one's files are the older: the newer replace them.
    QDir(keptDir(server)).removeRecursively();
    moveEntries(cache, keptDir(server), keptName());
}

// The kept folder's files of the folder whose node key names it
// ("games/E2.signed"): its listing and its packages' directories.
static void dropFolder(const QString& kept, const QString& key)
{
    const QString folder = key.chopped(ServerLayout::signedListingName().size());
    const QString listing = kept + ServerLayout::cachedListingFile(QLatin1Char('/') + folder);
    for (const QString& entry : readListing(listing))
        if (!isFolderEntry(entry) && !entry.isEmpty() && !hasDotDotComponent(entry))
            QDir(kept + folder + entry).removeRecursively();
    QFile::remove(listing);
    QFile::remove(ServerLayout::cachedProofFile(listing));
}

// The kept files of what an entry of the root's table covers: a folder's
// node all its pages, a listed page its own file (a package's, its whole
// directory, its files' hashes being on the page), an index itself.
static void drop(const QString& kept, const QString& name)
{
    if (name.endsWith(ServerLayout::signedListingName())) {
        dropFolder(kept, name);
    } else if (name.endsWith(ServerLayout::listingName())) {
        const QString folder = name.chopped(ServerLayout::listingName().size() + 1);
        const QString listing = kept + ServerLayout::cachedListingFile(QLatin1Char('/') + folder);
        QFile::remove(listing);
        QFile::remove(ServerLayout::cachedProofFile(listing));
    } else if (name.endsWith(QLatin1Char('/') + ServerLayout::infoName())) {
        QDir(kept + name.chopped(ServerLayout::infoName().size())).removeRecursively();
    } else {
        QFile::remove(kept + name);
    }
}

void KeptCache::restore(const QString& server, const SumFile& table) const
{
    const QString kept = keptDir(server);
    QFile file(kept + ServerLayout::rootName());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const SumFile old = SumFile::parse(
        SignedRoot::tableOf(SignedRoot::split(file.read(SignedRoot::MaxBytes)).signedText()));
    file.close();
    // Files no table covers cannot be told sound.
    if (!old.isValid()) {
        QDir(kept).removeRecursively();
        return;
    }
    // Each file whose hash is the same in the new table is used again, even
    // when the rest of its folder changed.
    for (const SumEntry& entry : old.entries()) {
        const std::optional<SumEntry> now = table.entry(entry.name);
        if (!now || now->sha256 != entry.sha256 || now->size != entry.size)
            drop(kept, entry.name);
    }
    // The root listing comes with the new root itself.
    QFile::remove(kept + ServerLayout::rootName());
    QFile::remove(kept + ServerLayout::cachedListingFile(QString()));
    moveEntries(kept, cache.chopped(1));
    QDir(kept).removeRecursively();
}

void KeptCache::forgetAll() const
{
    QDir(cache + keptName()).removeRecursively();
}
