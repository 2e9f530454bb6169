// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageJob.h"

#include "engine/command.h"
#include "engine/textHelpers.h"
#include "format/fileHash.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>

PackageJob::PackageJob(const Settings& with, const PackageFacts& what, Fetch fetcher)
    : settings(with), facts(what), fetch(std::move(fetcher))
{
}

qint64 PackageJob::statvfsFreeSpace(const QString& path)
{
    struct statvfs fileSystem {};
    if (statvfs(QFile::encodeName(path).constData(), &fileSystem) != 0)
        return -1;
    return qint64(fileSystem.f_bavail) * qint64(fileSystem.f_frsize);
}

PackageOutcome PackageJob::run()
{
    const QString file = facts.cacheRoot + facts.package;
    FetchRequest request;
    // The server's own size never lifts the cap: MaxPackageMiB bounds it too.
    request.cap = qMin(facts.bytes.value_or(settings.maxPackageBytes), settings.maxPackageBytes);
    request.total = facts.bytes.value_or(-1);
    // Only a hash can tell a continued download from a spliced one.
    request.resumable = facts.sha256.has_value();

    QDir().mkpath(directoryPart(file));
    const qint64 kept = continuesKeptPart(settings, file, request)
                            ? QFileInfo(file + QStringLiteral(".part")).size()
                            : 0;
    const qint64 free = space(directoryPart(file));
    if (free >= 0 && free < request.cap - kept + spaceMargin)
        return {PackageOutcome::NoSpace, FetchOutcome::Failed};

    // Fetched on every install: a copy left by an earlier one must not stand
    // in for a download that fails now.
    QFile::remove(file);
    // A phone has a few MB free: the cache keeps the package of the last install alone.
    if (!facts.previousPackage.isEmpty() && facts.previousPackage != facts.package) {
        QFile::remove(facts.cacheRoot + facts.previousPackage);
        QFile::remove(facts.cacheRoot + facts.previousPackage + QStringLiteral(".part"));
    }
    const bool continued = kept > 0;
    FetchOutcome fetched = FetchOutcome::Failed;
    bool accepted = fetchAccepted(request, fetched);
    // A continued file that does not match is fetched once more, from the start.
    if (!accepted && continued &&
        (fetched == FetchOutcome::Complete || fetched == FetchOutcome::Rejected))
        accepted = fetchAccepted(request, fetched);
    if (!accepted)
        return {PackageOutcome::FetchFailed, fetched};
    if (aboutToInstall)
        aboutToInstall();
    if (!runCommand(settings.installerLine, {file}))
        return {PackageOutcome::InstallFailed, fetched};
    return {PackageOutcome::Installed, fetched};
}

// A file that is not the one the server's maintainer hashed never reaches the installer.
bool PackageJob::fetchAccepted(const FetchRequest& request, FetchOutcome& outcome)
{
    outcome = fetch(facts.package, request);
    if (outcome != FetchOutcome::Complete)
        return false;
    const QString file = facts.cacheRoot + facts.package;
    if (!facts.sha256 || hashMatches(file, *facts.sha256))
        return true;
    QFile::remove(file);
    return false;
}
