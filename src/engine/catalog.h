// SPDX-License-Identifier: GPL-2.0-or-later
// What the window asks of the servers and the cache, with no screen.
#pragma once

#include "engine/installedPackages.h"
#include "engine/serverListFile.h"
#include "engine/serverSession.h"
#include "format/packageInfo.h"
#include "format/serverIndex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class DownloadQueue;
class InstalledPackages;
struct Settings;

/// The servers of server.ini, the chosen server's listings, pages and index
/// as the cache holds them (fetched through the session when missing, by
/// the caller's fetcher), its Updates and changed packages, and the cache's
/// rules: clearing it, holding it within CacheMiB, the files in use.
class Catalog {
public:
    /// What the screen shows, which the cache's limit spares: the listing
    /// of a folder, the index the results come from, a package page with
    /// its screenshots (its directory, ending with "/").
    struct InUse {
        std::optional<QString> folder;
        bool index = false;
        QString page;
    };

    /// On the program directory progDir and the server chosen names, as the
    /// caller keeps them while the catalog lives.
    Catalog(const QString& progDir, const QString& chosen, ServerSession& session,
            const InstalledPackages& installed, const DownloadQueue& queue,
            const Settings& settings);

    /// The servers of server.ini in its order, without its blank lines, each
    /// as its URL alone (a line's key left out).
    QStringList servers() const;
    /// server.ini, to add, edit or delete a server; the rows are servers()'.
    ServerListFile serverList() const;

    /// Brings the listing of folder into the cache, when it is not there;
    /// done is told how (at once when it is there).
    void fetchListing(const QString& folder, const ServerSession::FileFetcher& fetcher,
                      const ServerSession::Done& done);
    /// The entries of folder's cached listing.
    QStringList listing(const QString& folder) const;
    /// Brings the i.nfo of the package directory packageDir into the cache,
    /// when it is not there; done is told how.
    void fetchInfo(const QString& packageDir, const ServerSession::FileFetcher& fetcher,
                   const ServerSession::Done& done);
    /// The cached i.nfo of packageDir, read in language.
    PackageInfo info(const QString& packageDir, const QString& language) const;

    /// How loadIndex() went.
    enum class IndexLoad {
        Loaded,     ///< the index holds packages
        Empty,      ///< the index holds none, or cannot be read
        NotFetched, ///< this call fetched none: the server has none, or the fetch failed
    };
    /// The server's index, fetched into the cache once per server (E2.idx.gz
    /// unpacked where the server has it, E2.idx else); done is told how it
    /// went, at once when nothing is fetched.
    void loadIndex(const ServerSession::FileFetcher& fetcher,
                   const std::function<void(IndexLoad)>& done);
    const QList<IndexedPackage>& index() const { return indexed; }
    /// The packages of the index read that the index of the user's visit
    /// before (kept for a signed server, and changed since) did not have, or
    /// had at another version or description: What's new. Empty when there
    /// is no such index.
    const QList<IndexedPackage>& news() const { return changedSince; }
    /// Whether the server is known to have an index: read, or listed by its
    /// signed root.
    bool hasIndex();
    /// A package of installed.state, and whether its server's tree now has
    /// another: the chosen server's index names another version, or its
    /// signed page changed since; another server's index or root as kept
    /// from its last visit (a signed server's) gives another version or
    /// another hash of its signed page.
    struct InstalledEntry {
        InstalledPackage record;
        bool newer = false;
    };
    /// Every package of installed.state, of every server, newest first.
    QList<InstalledEntry> installed() const;
    /// The installed packages of the server whose index names another version.
    QList<IndexedPackage> updates() const;
    /// The package directories of the server's installed packages.
    QSet<QString> installedDirs() const;
    /// The installed packages of folder whose package changed on the server since.
    QSet<QString> changedIn(const QString& folder) const;
    /// The content hash of the signed page of the package entry name of
    /// folder, when it was fetched; empty when not, or unsigned.
    QString packageSumHash(const QString& folder, const QString& name) const;

    /// Empties the cache but for a signed server's files (kept for its next
    /// visit) and the files of queued packages; the index is read anew.
    void clear();
    /// clear(), the kept files too.
    void clearAll();
    /// Holds the cache within CacheMiB after a step that downloaded, sparing
    /// inUse.
    void trim(const InUse& inUse);
    /// Whether the cached page at path (below the cache, in normal form) is in use.
    static bool fileInUse(const InUse& inUse, const QString& path);

private:
    /// Brings the index at base (of a visit before) up to date with the
    /// root's diff, fetched into the cache; false when it cannot.
    bool patchIndex(const QString& base);
    /// Unpacks the packed index fetched into the plain one's place, or
    /// fetches the plain one; done is told whether the index is there.
    void unpackIndex(FetchOutcome packedFetched, const ServerSession::FileFetcher& fetcher,
                     const std::function<void(bool)>& done);
    /// A probe's failure is not logged (FetchRequest::probe).
    void fetchMissing(const QString& relative, qint64 cap, bool probe,
                      const ServerSession::FileFetcher& fetcher, const ServerSession::Done& done);

    const QString& programDir;
    const QString& server;
    ServerSession& session;
    const InstalledPackages& installedPackages;
    const DownloadQueue& queue;
    const Settings& settings;
    // The index of the server indexedServer names ("" when none is read).
    QList<IndexedPackage> indexed;
    QList<IndexedPackage> changedSince;
    QString indexedServer;
    // The bytes this run had downloaded at the last trim.
    qint64 trimmedAtBytes = -1;
};
