// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/fetcher.h"

#include "engine/textHelpers.h"
#include "format/serverLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// A cut download shorter than this is not worth continuing.
static constexpr qint64 keptPartFloor = 64 * 1024;
// The file is looked at four times a second: often enough for the progress,
// rare enough to cost nothing next to the transfer.
static constexpr int watchMs = 250;
// The kernel's limit for a tiny cap (a signed file's exact size): the
// watcher and settle() hold the cap itself.
static constexpr qint64 fileLimitFloor = qint64(1) << 20;

static qint64 regularFileSize(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && !file.isSymLink() ? file.size() : -1;
}

static bool mayKeepParts(const Settings& settings, const FetchRequest& request)
{
    return request.resumable && !settings.resumeLine.isEmpty();
}

QString handedPart(const QString& local, const FetchRequest& request)
{
    const QString& root = request.cacheRoot;
    const bool inCache = !root.isEmpty() && local.startsWith(root);
    if (!inCache && !ServerLayout::isPlainText(local))
        return QString();
    const QString handed =
        inCache ? root + ServerLayout::plainStandIn(local.mid(root.size())) : local;
    return handed + QStringLiteral(".part");
}

bool continuesKeptPart(const Settings& settings, const QString& local, const FetchRequest& request)
{
    return mayKeepParts(settings, request) &&
           regularFileSize(handedPart(local, request)) >= keptPartFloor;
}

Fetcher::Fetcher(const Settings& with, const QString& localPath, const QString& address,
                 const FetchRequest& what, QObject* parent)
    : QObject(parent), settings(with), local(localPath), partial(handedPart(localPath, what)),
      url(address), request(what), command(std::make_unique<RunningCommand>())
{
    watcher.setInterval(watchMs);
    connect(&watcher, &QTimer::timeout, this, &Fetcher::watch);
    connect(command.get(), &RunningCommand::ended, this, &Fetcher::commandEnded);
}

Fetcher::~Fetcher()
{
    if (done || !command->isRunning())
        return;
    // Killed and waited for, before the file is settled.
    command.reset();
    settle(FetchOutcome::Cancelled);
}

void Fetcher::start()
{
    // A URL that could not be formed, or that would hand the command bytes
    // it could read, fetches nothing; nor does a local path that is a
    // directory (a package file named "." or "dir/") or has no plain stand-in.
    const bool fetchable = !url.isEmpty() && ServerLayout::hasInertPath(url) &&
                           !partial.isEmpty() && !local.endsWith(QLatin1Char('/')) &&
                           !QFileInfo(local).isDir();
    const bool resuming = fetchable && continuesKeptPart(settings, local, request);
    if (fetchable && !resuming)
        QFile::remove(partial);
    if (fetchable)
        QDir().mkpath(directoryPart(partial));
    got = qMax<qint64>(0, regularFileSize(partial));
    checkpointBytes = got;
    sinceCheckpoint.start();
    const QString templ = resuming ? settings.resumeLine : settings.fetchLine;
    if (!fetchable) {
        if (!request.probe)
            qWarning("%s: not fetched: its name cannot reach the fetch command as it is (to %s)",
                     qUtf8Printable(url), qUtf8Printable(local));
        QTimer::singleShot(0, this, [this] { finish(FetchOutcome::Failed); });
        return;
    }
    if (!command->start(templ, {partial, url}, qMax(request.cap, fileLimitFloor) + 1)) {
        if (!request.probe)
            qWarning("%s: the fetch command could not be started", qUtf8Printable(url));
        QTimer::singleShot(0, this, [this] { finish(settle(FetchOutcome::Failed)); });
        return;
    }
    watcher.start();
}

void Fetcher::cancel()
{
    stop(FetchOutcome::Cancelled);
}

void Fetcher::watch()
{
    const qint64 size = regularFileSize(partial);
    if (size > got)
        got = size;
    if (got - checkpointBytes >= stallBytes) {
        checkpointBytes = got;
        sinceCheckpoint.restart();
    }
    emit progress(got, request.total);
    if (got > request.cap)
        stop(FetchOutcome::TooLarge);
    else if (settings.stallSeconds > 0 &&
             sinceCheckpoint.hasExpired(qint64(settings.stallSeconds) * 1000))
        stop(FetchOutcome::Stalled);
}

void Fetcher::stop(FetchOutcome why)
{
    if (done || stopped)
        return;
    stopped = true;
    stopping = why;
    watcher.stop();
    command->stop();
}

void Fetcher::commandEnded(bool succeeded)
{
    watcher.stop();
    const qint64 size = regularFileSize(partial);
    const FetchOutcome outcome = settle(stopped     ? stopping
                                        : succeeded ? FetchOutcome::Complete
                                                    : FetchOutcome::Failed);
    if (outcome != FetchOutcome::Complete && outcome != FetchOutcome::Cancelled && !request.probe)
        warn(outcome, size);
    finish(outcome);
}

void Fetcher::warn(FetchOutcome outcome, qint64 size) const
{
    QString why;
    switch (outcome) {
    case FetchOutcome::TooLarge:
        why = QStringLiteral("larger than the %1 bytes taken of it").arg(request.cap);
        break;
    case FetchOutcome::Stalled:
        why = QStringLiteral("stalled: less than %1 bytes in %2 s")
                  .arg(stallBytes)
                  .arg(settings.stallSeconds);
        break;
    default:
        why = request.total >= 0 && size != request.total
                  ? QStringLiteral("%1 bytes came, not the %2%3 bytes")
                        .arg(size)
                        .arg(request.signedSize ? QStringLiteral("signed ") : QString())
                        .arg(request.total)
                  : QStringLiteral("the fetch failed");
        break;
    }
    qWarning("%s: %s; the fetch command ended with %s", qUtf8Printable(url), qUtf8Printable(why),
             qUtf8Printable(command->report()));
}

void Fetcher::finish(FetchOutcome outcome)
{
    if (done)
        return;
    done = true;
    result = outcome;
    emit finished(outcome);
}

FetchOutcome Fetcher::settle(FetchOutcome outcome)
{
    const qint64 size = regularFileSize(partial);
    // Past the cap the kernel stopped the command, or it ended just then.
    if (size > request.cap)
        outcome = FetchOutcome::TooLarge;
    else if (outcome == FetchOutcome::Complete && size < 0)
        outcome = FetchOutcome::Failed;
    // busybox wget exits 0 on some cut transfers: a file of a known size is
    // whole only at that size. Short of a signed size, the server sent what
    // it meant to, and that is not the signed file.
    else if (outcome == FetchOutcome::Complete && request.total >= 0 && size != request.total)
        outcome = request.signedSize ? FetchOutcome::Rejected : FetchOutcome::Failed;
    if (outcome == FetchOutcome::Complete && std::rename(QFile::encodeName(partial).constData(),
                                                         QFile::encodeName(local).constData()) != 0)
        outcome = FetchOutcome::Failed;
    const bool kept = outcome != FetchOutcome::TooLarge && outcome != FetchOutcome::Rejected &&
                      mayKeepParts(settings, request) && size >= keptPartFloor &&
                      size <= request.cap;
    if (!kept)
        QFile::remove(partial);
    // A stand-in's folder goes once empty: the cache holds what it held before.
    if (partial != local + QStringLiteral(".part"))
        QDir().rmdir(directoryPart(partial));
    return outcome;
}
