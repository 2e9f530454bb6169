// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageJob.h"

#include "engine/textHelpers.h"
#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "sign/signedTree.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <sys/statvfs.h>

QString packageFile(const PackageFacts& facts)
{
    return facts.cacheRoot + ServerLayout::plainStandIn(facts.package);
}

PackageJob::PackageJob(const Settings& with, const PackageFacts& facts, QObject* parent)
    : QObject(parent), settings(with), what(facts)
{
}

PackageJob::~PackageJob() = default;

qint64 PackageJob::statvfsFreeSpace(const QString& path)
{
    struct statvfs fileSystem {};
    if (statvfs(QFile::encodeName(path).constData(), &fileSystem) != 0)
        return -1;
    return qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
}

qint64 PackageJob::cap() const
{
    return qMin(what.bytes.value_or(settings.maxPackageBytes), settings.maxPackageBytes);
}

bool PackageJob::matchesSignedFile() const
{
    return !what.signedFile || SignedTree::fileMatches(file(), *what.signedFile);
}

bool PackageJob::matchesPageHash(bool warns) const
{
    const bool matches = !what.sha256 || hashMatches(file(), *what.sha256);
    if (warns && !matches)
        qWarning("%s: its sha256 is not the one its i.nfo gives; refused", qUtf8Printable(file()));
    return matches;
}

bool PackageJob::keptFileMatches() const
{
    const QFileInfo kept(file());
    return kept.isFile() && kept.size() <= cap() && matchesSignedFile() && matchesPageHash();
}

void PackageJob::start()
{
    // The server's own size never lifts the cap: MaxPackageMiB bounds it too.
    request.cap = cap();
    request.total = what.bytes.value_or(-1);
    // Only a hash can tell a continued download from a spliced one.
    request.resumable = what.sha256.has_value();
    request.cacheRoot = what.cacheRoot;

    QDir().mkpath(directoryPart(file()));
    const qint64 kept = continuesKeptPart(settings, file(), request)
                            ? QFileInfo(file() + QStringLiteral(".part")).size()
                            : 0;
    const qint64 free = space(directoryPart(file()));
    if (free >= 0 && free < request.cap - kept + spaceMargin) {
        qWarning("%s: %lld bytes needed, %lld free", qUtf8Printable(file()),
                 request.cap - kept + spaceMargin, free);
        QTimer::singleShot(0, this, [this] { end(PackageOutcome::NoSpace); });
        return;
    }
    turns.emplace(what.urls, file(), what.signedFile, request);
    // Fetched on every install: a copy left by an earlier one must not stand
    // in for a download that fails now.
    QFile::remove(file());
    // A phone has a few MB free: the cache keeps the package of the last install alone.
    if (!what.previousPackage.isEmpty() && what.cacheRoot + what.previousPackage != file()) {
        QFile::remove(what.cacheRoot + what.previousPackage);
        QFile::remove(what.cacheRoot + what.previousPackage + QStringLiteral(".part"));
    }
    continued = kept > 0;
    startRound();
}

void PackageJob::startRound()
{
    turns->restart();
    // No URL at all: a file the signed tree does not list is not fetched.
    if (turns->url().isEmpty())
        QTimer::singleShot(0, this, [this] { roundEnded(turns->outcome()); });
    else
        fetchTurn();
}

void PackageJob::fetchTurn()
{
    fetcher = std::make_unique<Fetcher>(settings, file(), turns->url(), request);
    connect(fetcher.get(), &Fetcher::progress, this, &PackageJob::progress);
    connect(fetcher.get(), &Fetcher::finished, this, &PackageJob::urlEnded);
    fetcher->start();
}

void PackageJob::urlEnded(FetchOutcome outcome)
{
    // Its own signal is still being delivered: it goes once that is over.
    fetcher.release()->deleteLater();
    turns->take(outcome);
    if (turns->url().isEmpty())
        roundEnded(turns->outcome());
    else
        fetchTurn();
}

// A file that is not the one the server's maintainer hashed never reaches the installer.
void PackageJob::roundEnded(FetchOutcome outcome)
{
    lastFetched = outcome;
    const bool complete = outcome == FetchOutcome::Complete;
    const bool accepted = complete && matchesPageHash(true);
    if (complete && !accepted)
        QFile::remove(file());
    // A continued file that does not match is fetched once more, from the start.
    if (!accepted && continued && round == 0 && (complete || outcome == FetchOutcome::Rejected)) {
        ++round;
        startRound();
        return;
    }
    if (!accepted) {
        end(PackageOutcome::FetchFailed);
        return;
    }
    emit fetched();
}

void PackageJob::install()
{
    installer = std::make_unique<RunningCommand>();
    // Never cut, not even by Bundor's end; and what it starts (the program
    // it installed) is the user's.
    installer->setRunsToItsEnd(true);
    connect(installer.get(), &RunningCommand::ended, this, [this](bool succeeded) {
        if (!succeeded)
            qWarning("%s: the installer ended with %s", qUtf8Printable(file()),
                     qUtf8Printable(installer->report()));
        end(succeeded ? PackageOutcome::Installed : PackageOutcome::InstallFailed);
    });
    if (!installer->start(settings.installerLine, {file()})) {
        qWarning("%s: the installer could not be started", qUtf8Printable(file()));
        QTimer::singleShot(0, this, [this] { end(PackageOutcome::InstallFailed); });
    }
}

void PackageJob::waitForInstall()
{
    if (installer)
        installer->waitForEnd();
}

void PackageJob::cancel()
{
    if (fetcher)
        fetcher->cancel();
}

void PackageJob::end(PackageOutcome::Step step)
{
    if (ended)
        return;
    ended = true;
    emit finished({step, lastFetched});
}
