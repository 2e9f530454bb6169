// SPDX-License-Identifier: GPL-2.0-or-later
// Packages fetched and installed in turn, behind the screens.
#pragma once

#include "engine/installedPackages.h"
#include "engine/packageJob.h"
#include "engine/settings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

/// One package as it is queued: where it comes from and goes (its sources
/// fixed when it is queued, so that the queue may hold packages of several
/// servers), and the record its install leaves.
struct QueuedPackage {
    PackageFacts facts; // its previousPackage is the queue's to give
    InstalledPackage record;
};

/// Packages downloaded one at a time, in the order they were queued; each
/// one's installer runs once its download is checked, one installer at a
/// time, while the next package downloads. An installed package is recorded
/// in the installed packages. The packages that have not ended are kept in
/// a state file (QueueFile) whenever they change. Read again, one that was
/// fetched has its package file checked as its download checks it before
/// its installer runs; without a file that passes, it is fetched anew. One
/// that was installing, whose version and hash the installed packages
/// record, was installed after all: it is dropped; any other is
/// Interrupted: its installer's outcome was never seen, so it runs again
/// only when installAgain() asks, never by itself.
class DownloadQueue : public QObject {
    Q_OBJECT
public:
    enum class State {
        Waiting,
        Downloading,
        Fetched,
        Installing,
        Interrupted, // installing when an earlier run ended, its outcome unseen
        Installed,
        Failed,
        Cancelled
    };

    struct Entry {
        int id = 0;
        QueuedPackage package;
        State state = State::Waiting;
        qint64 received = 0;
        qint64 total = -1;           // -1 unknown
        PackageOutcome outcome = {}; // how it ended, once it has
        bool held = false;           // read from the state file: waits until resumed
        bool seen = false;           // shown to the user ended: forgetSeen() drops it
        // Fetched or Installing in an earlier run: its file may be installed as it is.
        State kept = State::Waiting;
    };

    /// installed: where installs are recorded; progDir: the program
    /// directory whose state file keeps the queue, read now (its entries
    /// held until resume()); empty: the queue is not kept.
    DownloadQueue(const Settings& settings, InstalledPackages& installed,
                  const QString& progDir = QString(), QObject* parent = nullptr);
    ~DownloadQueue() override;

    /// Replaces statvfs for the jobs (for tests).
    void setFreeSpace(PackageJob::FreeSpace freeSpace) { space = std::move(freeSpace); }

    /// Queues package as the last entry; its id. It starts at once when no
    /// other package downloads.
    int append(const QueuedPackage& package);
    /// Starts again the entries of server read from the state file.
    void resume(const QString& server);
    /// Cancels a waiting, downloading, fetched or interrupted entry; an
    /// installing one goes on.
    void cancel(int id);
    /// Whether cancel(id) stops the entry: it waits, downloads, waits for
    /// its installer or was interrupted.
    bool mayCancel(int id) const;
    /// Queues an interrupted entry again: its installer runs once more, on
    /// its file kept when that passes its download's checks.
    void installAgain(int id);
    bool mayInstallAgain(int id) const;
    /// Forgets an ended entry.
    void remove(int id);
    /// The user saw every entry as it is now: those that have ended go at
    /// the next forgetSeen(); one that ends later stays until seen again.
    void markEndedSeen();
    /// Forgets the ended entries the user saw.
    void forgetSeen();
    /// Stops every job now, as quitting does: a download is killed (its
    /// part kept where it may be continued), an installer waited for and
    /// its outcome taken, telling no one; nothing starts after. The other
    /// entries stay as they are, and the state file with them.
    void halt();

    const QList<Entry>& entries() const { return list; }
    const Entry* entry(int id) const;
    /// Whether an entry waits, downloads or installs (an interrupted one waits for the user).
    bool isActive() const;
    /// Whether an entry of this run waits, downloads or waits for its
    /// installer: what quitting leaves to the next start. An installer that
    /// runs is waited for at the quit, an interrupted or held entry waits for the user.
    bool goesOnNextStart() const;
    /// Whether path (a package file or its part) belongs to an entry that has not ended.
    bool holdsFile(const QString& path) const;

    static bool hasEnded(State state);
    /// The state's name, as the dump and the state file give it.
    static QString stateName(State state);

signals:
    /// The entry's state or progress changed.
    void changed(int id);
    /// The entry was installed, failed or was cancelled.
    void ended(int id);

private:
    Entry* find(int id);
    void startNextDownload();
    void startNextInstall();
    void jobFetched(int id);
    void jobFinished(int id, const PackageOutcome& outcome);
    void finish(Entry& entry, State state);
    /// Whether the installed packages record package, this version and hash.
    bool isRecorded(const QueuedPackage& package) const;
    void save();

    const Settings settings;
    InstalledPackages& installedPackages;
    const QString file;
    PackageJob::FreeSpace space = PackageJob::statvfsFreeSpace;
    QList<Entry> list;
    QHash<int, PackageJob*> jobs; // of the entries that download, wait to install or install
    int lastId = 0;
    int downloading = 0; // the id of the entry that downloads, 0 none
    int installing = 0;  // the id of the entry that installs, 0 none
    bool halted = false;
    // The package file of the entry that ended last, which the next one's end removes.
    QString lastEndedFile;
};
