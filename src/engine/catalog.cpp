// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/catalog.h"

#include "engine/cacheLimit.h"
#include "engine/cachedFile.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"
#include "engine/emptyDirectory.h"
#include "engine/installedPackages.h"
#include "engine/keptCache.h"
#include "engine/packageInfoPage.h"
#include "engine/settings.h"
#include "engine/textHelpers.h"
#include "format/gzipFile.h"
#include "format/indexDiff.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "format/serverLine.h"
#include "sign/boundedFile.h"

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

ServerListFile Catalog::serverList() const
{
    return ServerListFile(ProgramLayout::serverListFile(programDir));
}

void Catalog::fetchMissing(const QString& relative, qint64 cap, bool probe,
                           const ServerSession::FileFetcher& fetcher,
                           const ServerSession::Done& done)
{
    const QString local = session.cacheRoot() + relative;
    if (QFileInfo::exists(local)) {
        done(FetchOutcome::Complete);
        return;
    }
    // The whole chain: after a clear a deeper folder's parents are gone too.
    QDir().mkpath(directoryPart(local));
    FetchRequest request;
    request.cap = cap;
    request.probe = probe;
    session.fetch(local, relative, request, fetcher, done);
}

void Catalog::fetchListing(const QString& folder, const ServerSession::FileFetcher& fetcher,
                           const ServerSession::Done& done)
{
    // The listing's place in the cache is not its name on the server.
    const QString local = session.cacheRoot() + ServerLayout::cachedListingFile(folder);
    if (QFileInfo::exists(local)) {
        done(FetchOutcome::Complete);
        return;
    }
    QDir().mkpath(session.cacheRoot() + folder);
    FetchRequest request;
    request.cap = FetchCap::listing;
    session.fetch(local, ServerLayout::listingFile(folder), request, fetcher, done);
}

QStringList Catalog::listing(const QString& folder) const
{
    return readListing(session.cacheRoot() + ServerLayout::cachedListingFile(folder));
}

void Catalog::fetchInfo(const QString& packageDir, const ServerSession::FileFetcher& fetcher,
                        const ServerSession::Done& done)
{
    fetchMissing(ServerLayout::infoFile(packageDir), FetchCap::info, false, fetcher, done);
}

PackageInfo Catalog::info(const QString& packageDir, const QString& language) const
{
    return readPackageInfo(session.cacheRoot() + ServerLayout::infoFile(packageDir), language);
}

// A server without an index is searched a folder at a time: its absence is no fault.
static constexpr bool indexProbe = true;

// The packages of now that the index at before (none: nothing) lacks or
// gives another version or description.
static QList<IndexedPackage> newSince(const QString& before, const QList<IndexedPackage>& now)
{
    if (before.isEmpty())
        return {};
    QHash<QString, QString> seen;
    for (const IndexedPackage& package : readServerIndex(before))
        seen.insert(ServerLayout::packageDir(package.folder, package.name),
                    package.version + QLatin1Char('\n') + package.summary);
    QList<IndexedPackage> news;
    for (const IndexedPackage& package : now) {
        const auto found = seen.constFind(ServerLayout::packageDir(package.folder, package.name));
        if (found == seen.cend() || *found != package.version + QLatin1Char('\n') + package.summary)
            news.append(package);
    }
    return news;
}

void Catalog::loadIndex(const ServerSession::FileFetcher& fetcher,
                        const std::function<void(IndexLoad)>& done)
{
    const auto loaded = [this] { return indexed.isEmpty() ? IndexLoad::Empty : IndexLoad::Loaded; };
    if (indexedServer == server) {
        done(loaded());
        return;
    }
    indexedServer = server;
    indexed.clear();
    changedSince.clear();
    const QString index = session.cacheRoot() + ServerLayout::indexName();
    const auto read = [this, index, loaded, done](bool there) {
        if (!there) {
            done(IndexLoad::NotFetched);
            return;
        }
        indexed = readServerIndex(index);
        changedSince = newSince(session.keptCopy(ServerLayout::indexName()), indexed);
        done(loaded());
    };
    if (QFileInfo::exists(index)) {
        read(true);
        return;
    }
    const auto whole = [this, fetcher, read] {
        // The packed index is fetched anew: what a cut fetch left is no index.
        QFile::remove(session.cacheRoot() + ServerLayout::packedIndexName());
        fetchMissing(
            ServerLayout::packedIndexName(), FetchCap::listing, indexProbe, fetcher,
            [this, fetcher, read](FetchOutcome fetched) { unpackIndex(fetched, fetcher, read); });
    };
    // The index of a visit before, with the root's diff from it, costs the change alone.
    const QString base = session.keptCopy(ServerLayout::indexName());
    if (base.isEmpty() || session.listedHash(ServerLayout::indexDiffName()).isEmpty()) {
        whole();
        return;
    }
    QFile::remove(session.cacheRoot() + ServerLayout::indexDiffName());
    fetchMissing(ServerLayout::indexDiffName(), FetchCap::listing, indexProbe, fetcher,
                 [this, base, whole, read](FetchOutcome fetched) {
                     if (fetched == FetchOutcome::Cancelled)
                         read(false);
                     else if (fetched == FetchOutcome::Complete && patchIndex(base))
                         read(true);
                     else
                         whole(); // a skipped release: the diff is from another index
                 });
}

bool Catalog::patchIndex(const QString& base)
{
    const QString& cache = session.cacheRoot();
    const QString diffFile = cache + ServerLayout::indexDiffName();
    const IndexDiff diff = IndexDiff::parse(
        BoundedFile::read(diffFile, IndexDiff::MaxBytes + 1).value_or(QByteArray()));
    QFile::remove(diffFile);
    const std::optional<QByteArray> patched =
        diff.apply(BoundedFile::read(base, MaxListingBytes + 1).value_or(QByteArray()));
    // What comes out is the index the root gives, or nothing.
    if (!patched ||
        QString::fromLatin1(diff.result().sha256) != session.listedHash(ServerLayout::indexName()))
        return false;
    return CachedFile::write(cache + ServerLayout::indexName(), *patched);
}

void Catalog::unpackIndex(FetchOutcome packedFetched, const ServerSession::FileFetcher& fetcher,
                          const std::function<void(bool)>& done)
{
    const QString& cache = session.cacheRoot();
    const QString packed = cache + ServerLayout::packedIndexName();
    if (packedFetched == FetchOutcome::Cancelled) {
        done(false);
        return;
    }
    // Unpacked within the plain index's own limit, into its place in the cache.
    const std::optional<QByteArray> unpacked = packedFetched == FetchOutcome::Complete
                                                   ? GzipFile::unpack(packed, MaxListingBytes)
                                                   : std::nullopt;
    QFile::remove(packed);
    if (!unpacked) {
        fetchMissing(ServerLayout::indexName(), FetchCap::listing, indexProbe, fetcher,
                     [done](FetchOutcome fetched) { done(fetched == FetchOutcome::Complete); });
        return;
    }
    done(CachedFile::write(cache + ServerLayout::indexName(), *unpacked));
}

bool Catalog::hasIndex()
{
    // A tree may publish its index packed only.
    return indexedServer == server
               ? !indexed.isEmpty()
               : !session.listedHash(ServerLayout::indexName()).isEmpty() ||
                     !session.listedHash(ServerLayout::packedIndexName()).isEmpty();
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

// What Bundor kept of a signed server's tree from its last visit: the
// version of each package directory its index gave (when it was fetched),
// and its root's table.
struct KeptTree {
    QHash<QString, QString> versions;
    SumFile table;
};

static KeptTree keptTree(const KeptCache& cache, const QString& server)
{
    KeptTree kept{{}, cache.keptTable(server)};
    const QString index = cache.keptPath(server, ServerLayout::indexName());
    if (!index.isEmpty())
        for (const IndexedPackage& package : readServerIndex(index))
            kept.versions.insert(ServerLayout::packageDir(package.folder, package.name),
                                 package.version);
    return kept;
}

// Whether kept gives record's package another version, or its root another
// hash of its signed page.
static bool keptNewer(const KeptTree& kept, const InstalledPackage& record)
{
    const QString packageDir = ServerLayout::packageDir(record.folder, record.name);
    const auto found = kept.versions.constFind(packageDir);
    if (found != kept.versions.cend() && *found != record.version)
        return true;
    if (record.sumHash.isEmpty() || !kept.table.isValid())
        return false;
    const std::optional<SumEntry> page =
        kept.table.entry(ServerLayout::normalPath(ServerLayout::infoFile(packageDir)));
    return page && QString::fromLatin1(page->sha256) != record.sumHash;
}

QList<Catalog::InstalledEntry> Catalog::installed() const
{
    QSet<QString> newerDirs;
    for (const IndexedPackage& package : updates())
        newerDirs.insert(ServerLayout::packageDir(package.folder, package.name));
    // Another server's tree as its last visit left it, read once a server.
    // Nothing is fetched for a mark.
    QHash<QString, KeptTree> kept;
    const KeptCache keptCache(session.cacheRoot());
    QList<InstalledEntry> entries;
    const QList<InstalledPackage>& records = installedPackages.records();
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        bool newer = false;
        if (record->server == server) {
            newer = newerDirs.contains(ServerLayout::packageDir(record->folder, record->name)) ||
                    changedIn(record->folder).contains(record->name);
        } else {
            if (!kept.contains(record->server))
                kept.insert(record->server, keptTree(keptCache, record->server));
            newer = keptNewer(kept[record->server], *record);
        }
        entries.append({*record, newer});
    }
    return entries;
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
