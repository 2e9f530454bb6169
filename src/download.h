// SPDX-License-Identifier: GPL-2.0-or-later
// Fetching a file from a server with the fetch command, watched while it runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QEventLoop;
class QProcess;
class QWidget;
class ZSoftKey;
class ProgressBar;

/// How a download ended. Only Complete leaves a file at the local path.
/// Rejected: the file came but is not what a signed server's tree says.
enum class FetchOutcome { Complete, Failed, Cancelled, Stalled, TooLarge, Rejected };

/// The most Bundor takes of each kind of file; a download that grows beyond
/// its cap is stopped, so an endless server cannot fill the disk.
namespace FetchCap {
constexpr qint64 listing = qint64(16) << 20;
constexpr qint64 info = qint64(1) << 20;
constexpr qint64 screenshot = qint64(8) << 20;
} // namespace FetchCap

/// Settings every download follows, read from Bundor.cfg at start.
struct DownloadSettings {
    int stallSeconds = 60; // 0: a download is never stopped for not growing
    QString resumeLine = QStringLiteral("busybox wget -c -O %1 %2"); // empty: never resumed
};
extern DownloadSettings downloadSettings;

/// What a download may take and where it shows itself.
struct FetchOptions {
    qint64 cap = FetchCap::listing;
    qint64 total = -1;           // the expected size, for the progress; -1 unknown
    bool resumable = false;      // a cut download keeps what it got, and the next one continues it
    QWidget* screen = nullptr;   // shows the progress after half a second; none without
    ZSoftKey* softKey = nullptr; // its right key reads the cancel text meanwhile
};

/// Fetches url to local with the fetch command (global wget, or the resume
/// command when a kept part is continued) and waits in a nested event loop:
/// the screen repaints and timers fire, keys are dropped, and only the
/// cancel keys (right soft key, back) act. The download goes to local +
/// ".part" and replaces local only when Complete. An empty url fails at once.
FetchOutcome fetchFile(const QString& local, const QString& url, const FetchOptions& options = {});

/// Whether fetching local with options continues a part kept from before.
bool continuesKeptPart(const QString& local, const FetchOptions& options);

/// One run of the fetch command for fetchFile, in its own process group,
/// killed with Bundor. Its temporary file is watched four times a second
/// for progress, stalling and the cap.
class Download : public QObject {
    Q_OBJECT
public:
    Download(const QString& local, const QString& url, const FetchOptions& options);
    ~Download() override;

    /// Runs the command to its end or until it is stopped; the outcome.
    FetchOutcome run();

public slots:
    /// Stops the download as Cancelled (SIGTERM to its group, SIGKILL after 2 s).
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void watch();
    void ended(int exitCode, int exitStatus);
    void notStarted();

private:
    void start(bool throughShell);
    void stop(FetchOutcome outcome);
    void killGroup(int signal);
    void closeLifeline();
    void finish(FetchOutcome outcome);
    FetchOutcome settle(FetchOutcome outcome);
    bool isCancelInput(QObject* watched, QEvent* event) const;

    QString local;
    QString partial;
    QString url;
    FetchOptions options;
    bool resuming = false;
    bool shellTried = false;
    bool done = false;
    FetchOutcome outcome = FetchOutcome::Failed;
    qint64 received = 0;
    qint64 group = 0;           // the command's process group, its leader's id
    int lifeline[2] = {-1, -1}; // held open by Bundor alone while the command runs
    QElapsedTimer sinceGrowth;
    QProcess* process = nullptr;
    QEventLoop* loop = nullptr;
    ProgressBar* bar = nullptr;
};
