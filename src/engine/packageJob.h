// SPDX-License-Identifier: GPL-2.0-or-later
// Getting one package into the cache and installing it, with no screen.
#pragma once

#include "engine/fetcher.h"
#include "engine/mirrorTurns.h"
#include "engine/runningCommand.h"
#include "engine/settings.h"
#include "sign/sumFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// What a package's page tells of it, where it comes from and where it goes.
struct PackageFacts {
    QString cacheRoot;             // ends with "/"
    QString package;               // the package file, relative to cacheRoot
    std::optional<QString> sha256; // its "sha256" line
    std::optional<qint64> bytes;   // its "bytes" line
    QString
        previousPackage; // the file the install before fetched, relative to cacheRoot, as it lies
    QStringList urls;    // where it is fetched from, tried in turn
    std::optional<SumEntry> signedFile; // what a signed server's tree says it is
};

/// Where facts' package file lies in the cache, and the path the fetcher
/// and the installer are handed: cacheRoot + the package's plain stand-in
/// (ServerLayout::plainStandIn), its own path when its names are plain.
QString packageFile(const PackageFacts& facts);

/// How a package job ended.
struct PackageOutcome {
    enum Step { NoSpace, FetchFailed, InstallFailed, Installed };
    Step step = FetchFailed;
    FetchOutcome fetched = FetchOutcome::Failed; // the last fetch's, for FetchFailed
};

/// Fetches a package into the cache, then, once told, runs the installer on
/// it, driven by the event loop: the free space is checked first (the known
/// size, or the cap without one, plus 64 KiB), the cap is its "bytes" (never
/// more than MaxPackageMiB, and never more than a signed size), a kept part
/// is continued when a hash can tell a spliced file, a file that does not
/// match its hashes never reaches the installer (a continued one is fetched
/// once more from the start), a fetch that fails or stalls is tried at the
/// next URL, and the previous install's package file leaves the cache.
class PackageJob : public QObject {
    Q_OBJECT
public:
    /// The bytes free to an unprivileged writer where path lies; -1 unknown.
    using FreeSpace = std::function<qint64(const QString& path)>;

    static constexpr qint64 spaceMargin = 64 * 1024;

    PackageJob(const Settings& settings, const PackageFacts& facts, QObject* parent = nullptr);
    ~PackageJob() override;

    /// Replaces statvfs (for tests).
    void setFreeSpace(FreeSpace freeSpace) { space = std::move(freeSpace); }
    const PackageFacts& facts() const { return what; }
    /// The local path of the package file (packageFile).
    QString file() const { return packageFile(what); }

    /// Starts the download; fetched() or finished() comes later, from the event loop.
    void start();
    /// Runs the installer on the fetched package; finished() comes later.
    void install();
    /// Whether the package file, fetched by an earlier run, passes the
    /// checks a download's end makes (cap, signed size and hash, sha256),
    /// so that install() may take it without start().
    bool keptFileMatches() const;
    /// Stops a download as Cancelled; an installer that runs is left to end.
    void cancel();
    /// Blocks until an installer that runs ends, then tells its outcome.
    void waitForInstall();

    /// statvfs's free bytes of the file system that holds path.
    static qint64 statvfsFreeSpace(const QString& path);

signals:
    void progress(qint64 received, qint64 total);
    /// The package is fetched and checked: install() may run the installer.
    void fetched();
    void finished(const PackageOutcome& outcome);

private:
    void startRound();
    void fetchTurn();
    void urlEnded(FetchOutcome outcome);
    void roundEnded(FetchOutcome outcome);
    void end(PackageOutcome::Step step);
    /// The most bytes the download may bring.
    qint64 cap() const;
    bool matchesSignedFile() const;
    // With warns, a file that fails the check is logged as refused.
    bool matchesPageHash(bool warns = false) const;

    const Settings settings;
    const PackageFacts what;
    FreeSpace space = statvfsFreeSpace;
    FetchRequest request;
    bool continued = false; // the first round continued a kept part
    int round = 0;
    std::optional<MirrorTurns> turns;
    FetchOutcome lastFetched = FetchOutcome::Failed;
    bool ended = false;
    std::unique_ptr<Fetcher> fetcher;
    std::unique_ptr<RunningCommand> installer;
};
