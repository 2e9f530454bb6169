// SPDX-License-Identifier: GPL-2.0-or-later
// Fetching a file from a server with the fetch command, watched while it
// runs; it knows no screen.
#pragma once

#include "engine/runningCommand.h"
#include "engine/settings.h"
#include "format/listing.h"
#include "format/packageInfo.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

/// How a download ended. Only Complete leaves a file at the local path.
/// Rejected: the file came but is not what a signed server's tree says
/// (of its signed size, among others).
enum class FetchOutcome { Complete, Failed, Cancelled, Stalled, TooLarge, Rejected };

/// The most Bundor takes of each kind of file; a download that grows beyond
/// its cap is stopped, so an endless server cannot fill the disk. A listing
/// (and the index) and an i.nfo are fetched as far as their readers read.
namespace FetchCap {
constexpr qint64 listing = MaxListingBytes;
constexpr qint64 info = MaxInfoBytes;
constexpr qint64 screenshot = qint64(8) << 20;
} // namespace FetchCap

/// What a download may take.
struct FetchRequest {
    qint64 cap = FetchCap::listing;
    qint64 total = -1;       // the expected size, for the progress; -1 unknown
    bool resumable = false;  // a cut download keeps what it got, and the next one continues it
    bool signedSize = false; // total is a signed size: a file that comes short of it is Rejected
    bool probe = false;      // the file may well be missing: its failure is an answer, not logged
    /// The cache the local path lies in (ending with "/"): a path below it
    /// that is not plain text is fetched under its plain stand-in
    /// (ServerLayout::plainStandIn), then moved to its place. Empty: a local
    /// path that is not plain text fetches nothing.
    QString cacheRoot;
};

/// Whether fetching local with request continues a part kept from before.
bool continuesKeptPart(const Settings& settings, const QString& local, const FetchRequest& request);

/// The file the fetch command writes for local: its plain stand-in (see
/// FetchRequest::cacheRoot) + ".part"; empty when it has none.
QString handedPart(const QString& local, const FetchRequest& request);

/// One download of url to local with the settings' fetch command (or its
/// resume command when a kept part is continued). It goes to
/// handedPart(), which replaces local only when Complete. Neither path nor
/// URL reaches the command with a byte outside plain text (and, in the
/// URL's path, percent-escapes): any other fetches nothing (Failed). The file is looked at
/// four times a second for the progress, the cap and stalling: a download
/// is stalled when less than stallBytes came during StallSeconds. A download
/// that ends otherwise than Complete or Cancelled is logged as a warning,
/// with why and the fetch command's last lines, unless it was a probe.
class Fetcher : public QObject {
    Q_OBJECT
public:
    Fetcher(const Settings& settings, const QString& local, const QString& url,
            const FetchRequest& request, QObject* parent = nullptr);
    /// A download still running is killed at once and settled as Cancelled.
    ~Fetcher() override;

    /// Starts the download; finished() always comes later, from the event
    /// loop, also when nothing could be started (Failed).
    void start();
    /// Stops the download as Cancelled; returns at once (the command gets
    /// RunningCommand::killDelayMs to end before it is killed).
    void cancel();
    bool isDone() const { return done; }
    FetchOutcome outcome() const { return result; }
    qint64 received() const { return got; }

    static constexpr qint64 stallBytes = 1024;

signals:
    void progress(qint64 received, qint64 total);
    void finished(FetchOutcome outcome);

private:
    void watch();
    void stop(FetchOutcome why);
    void commandEnded(bool succeeded);
    void finish(FetchOutcome outcome);
    FetchOutcome settle(FetchOutcome outcome);
    void warn(FetchOutcome outcome, qint64 size) const;

    const Settings settings;
    const QString local;
    const QString partial;
    const QString url;
    const FetchRequest request;
    bool done = false;
    FetchOutcome result = FetchOutcome::Failed;
    FetchOutcome stopping = FetchOutcome::Failed; // why it was stopped, while its command ends
    bool stopped = false;
    qint64 got = 0;
    // Stalling is told from the bytes that came since the last time a
    // whole stallBytes had come.
    qint64 checkpointBytes = 0;
    QElapsedTimer sinceCheckpoint;
    QTimer watcher;
    std::unique_ptr<RunningCommand> command;
};
