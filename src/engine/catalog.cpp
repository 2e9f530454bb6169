// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/catalog.h"

#include "engine/cacheLimit.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"
#include "engine/emptyDirectory.h"
#include "engine/installedPackages.h"
#include "engine/keptCache.h"
#include "engine/packageInfoPage.h"
#include "engine/settings.h"
#include "engine/textHelpers.h"
#include "format/gzipFile.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "format/serverLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Catalog::Catalog(const QString& progDir, const QString& chosen, ServerSession& serverSession,
                 const InstalledPackages& installed, const DownloadQueue& downloads,
                 const Settings& with)
    : programDir(progDir), server(chosen), session(serverSession), installedPackages(installed),
      queue(downloads), settings(with)
{
}

QStringList Catalog::servers() const
{
    // A line's key is the trust's to judge by (ServerTrust): the row shows the URL alone.
    QStringList servers;
    for (const ServerLine& line : readServerList(ProgramLayout::serverListFile(programDir)))
        servers.append(line.url);
    return servers;
}

FetchOutcome Catalog::fetchMissing(const QString& relative, qint64 cap,
                                   const ServerSession::FileFetcher& fetcher)
{
    const QString local = session.cacheRoot() + relative;
    if (QFileInfo::exists(local))
        return FetchOutcome::Complete;
    // The whole chain: after a clear a deeper folder's parents are gone too.
    QDir().mkpath(directoryPart(local));
    FetchRequest request;
    request.cap = cap;
    return session.fetch(local, relative, request, fetcher);
}

FetchOutcome Catalog::fetchListing(const QString& folder, const ServerSession::FileFetcher& fetcher)
{
    // The listing's place in the cache is not its name on the server.
    const QString local = session.cacheRoot() + ServerLayout::cachedListingFile(folder);
    if (QFileInfo::exists(local))
        return FetchOutcome::Complete;
    QDir().mkpath(session.cacheRoot() + folder);
    FetchRequest request;
    request.cap = FetchCap::listing;
    return session.fetch(local, ServerLayout::listingFile(folder), request, fetcher);
}

QStringList Catalog::listing(const QString& folder) const
{
    return readListing(session.cacheRoot() + ServerLayout::cachedListingFile(folder));
}

FetchOutcome Catalog::fetchInfo(const QString& packageDir,
                                const ServerSession::FileFetcher& fetcher)
{
    return fetchMissing(ServerLayout::infoFile(packageDir), FetchCap::info, fetcher);
}

PackageInfo Catalog::info(const QString& packageDir, const QString& language) const
{
    return readPackageInfo(session.cacheRoot() + ServerLayout::infoFile(packageDir), language);
}

Catalog::IndexLoad Catalog::loadIndex(const ServerSession::FileFetcher& fetcher)
{
    if (indexedServer != server) {
        indexedServer = server;
        indexed.clear();
        const QString index = session.cacheRoot() + ServerLayout::indexName();
        if (!QFileInfo::exists(index) && !fetchIndex(fetcher))
            return IndexLoad::NotFetched;
        indexed = readServerIndex(index);
    }
    return indexed.isEmpty() ? IndexLoad::Empty : IndexLoad::Loaded;
}

bool Catalog::fetchIndex(const ServerSession::FileFetcher& fetcher)
{
    const QString& cache = session.cacheRoot();
    const QString packed = ServerLayout::packedIndexName();
    const FetchOutcome fetched = fetchMissing(packed, FetchCap::listing, fetcher);
    if (fetched == FetchOutcome::Cancelled)
        return false;
    // Unpacked within the plain index's own limit, into its place in the cache.
    const std::optional<QByteArray> unpacked =
        fetched == FetchOutcome::Complete ? GzipFile::unpack(cache + packed, MaxListingBytes)
                                          : std::nullopt;
    QFile::remove(cache + packed);
    if (!unpacked)
        return fetchMissing(ServerLayout::indexName(), FetchCap::listing, fetcher) ==
               FetchOutcome::Complete;
    QFile file(cache + ServerLayout::indexName());
    return file.open(QIODevice::WriteOnly) && file.write(*unpacked) == unpacked->size();
}

bool Catalog::hasIndex()
{
    return indexedServer == server ? !indexed.isEmpty()
                                   : !session.listedHash(ServerLayout::indexName()).isEmpty();
}

QList<IndexedPackage> Catalog::updates() const
{
    QList<IndexedPackage> updates;
    for (const IndexedPackage& package : indexed) {
        const auto record =
            installedPackages.find(server, ServerLayout::packageDir(package.folder, package.name));
        if (record && record->version != package.version)
            updates.append(package);
    }
    return updates;
}

QSet<QString> Catalog::installedDirs() const
{
    QSet<QString> dirs;
    for (const InstalledPackage& record : installedPackages.records())
        if (record.server == server)
            dirs.insert(ServerLayout::packageDir(record.folder, record.name));
    return dirs;
}

QString Catalog::packageSumHash(const QString& folder, const QString& name) const
{
    return session.listedHash(ServerLayout::infoFile(ServerLayout::packageDir(folder, name)));
}

QSet<QString> Catalog::changedIn(const QString& folder) const
{
    QSet<QString> changed;
    for (const InstalledPackage& record : installedPackages.records()) {
        if (record.server != server || record.folder != folder || record.sumHash.isEmpty())
            continue;
        const QString listed = packageSumHash(folder, record.name);
        if (!listed.isEmpty() && listed != record.sumHash)
            changed.insert(record.name);
    }
    return changed;
}

void Catalog::clear()
{
    // A signed server's files wait for its next visit; any other's go.
    KeptCache(session.cacheRoot()).keep();
    // Nor does anything of a package that is queued or runs.
    emptyDirectory(session.cacheRoot(), KeptCache::keptName(),
                   [this](const QString& path) { return queue.holdsFile(path); });
    indexedServer.clear();
    indexed.clear();
}

void Catalog::clearAll()
{
    KeptCache(session.cacheRoot()).forgetAll();
    clear();
}

void Catalog::trim(const InUse& inUse)
{
    // Only a download grows the cache: a step that fetched nothing, such as
    // a flip to a cached screenshot, leaves it within its limit.
    const qint64 received = DataCounter::instance().run();
    if (received == trimmedAtBytes)
        return;
    trimmedAtBytes = received;
    CacheLimit(session.cacheRoot(), settings.cacheBytes, [&inUse](const QString& path) {
        return fileInUse(inUse, path);
    }).trim();
}

bool Catalog::fileInUse(const InUse& inUse, const QString& path)
{
    if (inUse.folder &&
        path == ServerLayout::normalPath(ServerLayout::cachedListingFile(*inUse.folder)))
        return true;
    if (inUse.index && path == ServerLayout::indexName())
        return true;
    return !inUse.page.isEmpty() &&
           path.startsWith(ServerLayout::normalDir(inUse.page) + QLatin1Char('/'));
}
