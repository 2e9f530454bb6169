// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/keptCache.h"

#include "engine/cachedFile.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "sign/boundedFile.h"
#include "sign/signedRoot.h"
#include "sign/signedTree.h"
#include "sign/sumFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

// The file in the kept folder naming the server whose files the cache holds.
static const char* const currentName = "current";

// A kept page's signed form: a listing's at most, with its proof.
static constexpr qint64 pageCap = MaxListingBytes + 64 * 1024;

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
    // A marker a full disk cut would name another server: none is kept instead.
    CachedFile::write(cache + keptName() + QLatin1Char('/') + QLatin1String(currentName),
                      server.toUtf8());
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

static QByteArray readCapped(const QString& path, qint64 cap)
{
    return BoundedFile::read(path, cap + 1).value_or(QByteArray());
}

bool KeptCache::moveBack(const QString& kept, const QString& file) const
{
    if (QFileInfo::exists(cache + file))
        return true; // fetched in this visit already: the newer
    QDir().mkpath(QFileInfo(cache + file).path());
    return QFile::rename(kept + file, cache + file);
}

bool KeptCache::restorePage(const QString& kept, const QString& file, const QString& page,
                            SignedTree& tree) const
{
    const QString proof = ServerLayout::cachedProofFile(file);
    if (!QFileInfo::exists(kept + proof))
        return false;
    const SignedTree::Opened opened = tree.open(page, readCapped(kept + proof, pageCap));
    return opened.error.isNull() && readCapped(kept + file, pageCap) == opened.body &&
           moveBack(kept, file) && moveBack(kept, proof);
}

bool KeptCache::restoreFile(const QString& kept, const QString& file, SignedTree& tree) const
{
    if (tree.signedFile(file))
        return restorePage(kept, file, file, tree);
    const std::optional<SumEntry> entry = tree.expected(file).entry;
    return entry && SignedTree::fileMatches(kept + file, *entry) && moveBack(kept, file);
}

bool KeptCache::take(const QString& server, const QString& file, SignedTree& tree) const
{
    const QString kept = keptDir(server);
    const QString plain = ServerLayout::normalPath(file);
    return !plain.isEmpty() && QFileInfo(kept + plain).isFile() && restoreFile(kept, plain, tree);
}

// The kept files below kept, relative to it, symbolic links left out.
static QStringList filesBelow(const QString& kept)
{
    QStringList files;
    QDirIterator it(kept, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(kept.size()));
    files.sort();
    return files;
}

// The table of the root kept in kept.
static SumFile tableIn(const QString& kept)
{
    return SumFile::parse(SignedRoot::tableOf(
        SignedRoot::split(readCapped(kept + ServerLayout::rootName(), SignedRoot::MaxBytes))
            .signedText()));
}

// The index file name's entry in the root kept in kept, when there is one.
static std::optional<SumEntry> oldEntry(const QString& kept, const QString& name)
{
    const SumFile old = tableIn(kept);
    return old.isValid() ? old.entry(name) : std::nullopt;
}

SumFile KeptCache::keptTable(const QString& server) const
{
    return tableIn(keptDir(server));
}

void KeptCache::restore(const QString& server, SignedTree& tree) const
{
    const QString kept = keptDir(server);
    const QStringList files = filesBelow(kept);
    const QString listing = QLatin1Char('/') + ServerLayout::cachedListingName();
    const QString info = QLatin1Char('/') + ServerLayout::infoName();
    // Pages first: a package's page gives its files' hashes. The root
    // listing comes with the new root itself.
    for (const QString& file : files) {
        if (file.endsWith(listing))
            restorePage(kept, file, ServerLayout::listingFile(file.chopped(listing.size())), tree);
        else if (file.endsWith(info))
            restorePage(kept, file, file, tree);
    }
    for (const QString& file : files)
        if (!file.endsWith(listing) && !file.endsWith(info) && QFileInfo(kept + file).isFile())
            restoreFile(kept, file, tree);
    // An index unpacked from its packed form has no hash of its own: it is
    // as sound as the packed one it came from, unchanged since.
    const QString index = ServerLayout::indexName();
    const QString packed = ServerLayout::packedIndexName();
    const std::optional<SumEntry> packedNow = tree.expected(packed).entry;
    const std::optional<SumEntry> packedThen = oldEntry(kept, packed);
    if (QFileInfo(kept + index).isFile() && !tree.expected(index).entry && packedNow &&
        packedThen && packedNow->sha256 == packedThen->sha256)
        moveBack(kept, index);
}

QString KeptCache::keptPath(const QString& server, const QString& relative) const
{
    const QString path = keptDir(server) + ServerLayout::normalPath(relative);
    return QFileInfo(path).isFile() ? path : QString();
}

void KeptCache::forgetAll() const
{
    QDir(cache + keptName()).removeRecursively();
}
