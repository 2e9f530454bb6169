// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"

#include "ZApplication.h"
#include "ZSoftKey.h"
#include "engine/command.h"
#include "engine/globals.h"
#include "progressBar.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

DownloadSettings downloadSettings;

// A cut download shorter than this is not worth continuing.
static constexpr qint64 keptPartFloor = 64 * 1024;
// The file is looked at four times a second: often enough for the progress,
// rare enough to cost nothing next to the transfer.
static constexpr int watchMs = 250;
static constexpr int progressDelayMs = 500;
static constexpr int killDelayMs = 2000;
static constexpr qint64 fileLimitFloor = qint64(1) << 20;

static ZApplication* application()
{
    return qobject_cast<ZApplication*>(QCoreApplication::instance());
}

static qint64 regularFileSize(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && !file.isSymLink() ? file.size() : -1;
}

static bool mayKeepParts(const FetchOptions& options)
{
    return options.resumable && !downloadSettings.resumeLine.isEmpty();
}

bool continuesKeptPart(const QString& local, const FetchOptions& options)
{
    return mayKeepParts(options) &&
           regularFileSize(local + QStringLiteral(".part")) >= keptPartFloor;
}

FetchOutcome fetchFile(const QString& local, const QString& url, const FetchOptions& options)
{
    // A URL that could not be formed (a name the protocol cannot carry) fetches nothing;
    // nor does a local path that is a directory (a package file named "." or "dir/").
    if (url.isEmpty() || local.endsWith(QLatin1Char('/')) || QFileInfo(local).isDir())
        return FetchOutcome::Failed;
    return Download(local, url, options).run();
}

Download::Download(const QString& localPath, const QString& address, const FetchOptions& with)
    : local(localPath), partial(localPath + QStringLiteral(".part")), url(address), options(with)
{
}

Download::~Download()
{
    delete bar;
    closeLifeline();
}

void Download::closeLifeline()
{
    for (int& end : lifeline) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

FetchOutcome Download::run()
{
    resuming = continuesKeptPart(local, options);
    if (!resuming)
        QFile::remove(partial);
    received = qMax<qint64>(0, regularFileSize(partial));
    sinceGrowth.start();

    ZApplication* app = application();
    if (app) {
        app->setBusy(true);
        app->setProgress(received, options.total);
    }
    QString rightKeyText;
    if (options.softKey) {
        rightKeyText = options.softKey->text(ZSoftKey::RIGHT);
        options.softKey->setText(ZSoftKey::RIGHT, lang_cancel_download);
    }
    if (options.screen) {
        bar = new ProgressBar(options.screen);
        bar->setProgress(received, options.total);
        QTimer::singleShot(progressDelayMs, bar, [this] {
            bar->raise();
            bar->show();
        });
    }
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, &Download::watch);
    watcher.start(watchMs);
    QCoreApplication::instance()->installEventFilter(this);

    QEventLoop waiting;
    loop = &waiting;
    start(false);
    // exec() also returns when the application quits, at once if it already
    // has: the download is then stopped as if cancelled.
    if (!done)
        waiting.exec();
    if (!done)
        stop(FetchOutcome::Cancelled);
    loop = nullptr;

    QCoreApplication::instance()->removeEventFilter(this);
    watcher.stop();
    delete bar;
    bar = nullptr;
    if (options.softKey)
        options.softKey->setText(ZSoftKey::RIGHT, rightKeyText);
    if (app)
        app->setBusy(false);
    return settle(outcome);
}

void Download::start(bool throughShell)
{
    const QString templ = resuming ? downloadSettings.resumeLine : wget;
    QStringList arguments = commandArguments(templ, {partial, url}, throughShell);
    if (arguments.isEmpty()) {
        finish(FetchOutcome::Failed);
        return;
    }
    shellTried = arguments.first() == QLatin1String("/bin/sh");
    // The bytes runCommand gives a command: a name that is not valid UTF-16
    // is written as toUtf8() writes it.
    for (QString& argument : arguments)
        argument = QString::fromUtf8(argument.toUtf8());
    if (process) {
        // It may be the one whose error signal called this: gone once that returns.
        process->disconnect(this);
        process->deleteLater();
    }
    process = new QProcess(this);
    process->setProgram(arguments.takeFirst());
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The kernel holds the cap: a write beyond it fails (SIGXFSZ), however
    // fast the server sends. Its limit counts every file the command writes,
    // its messages too when Bundor's stderr is a file: a tiny cap (a signed
    // file's exact size) gets a floor, and the watcher and settle() hold it.
    const rlim_t fileLimit = rlim_t(qMax(options.cap, fileLimitFloor)) + 1;
    const pid_t bundor = getpid();
    closeLifeline();
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        lifeline[0] = lifeline[1] = -1;
    const int lifelineEnd = lifeline[0];
    process->setChildProcessModifier([fileLimit, bundor, lifelineEnd] {
        // Its own group, so that stopping it stops what it started; and it
        // dies with Bundor rather than go on writing into the cache.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != bundor)
            _exit(127);
        // What a shell starts is out of reach of the death signal: a watcher
        // in the group ends the group once Bundor's end of the pipe closes,
        // whatever ended Bundor.
        if (lifelineEnd >= 0 && fork() == 0) {
            // Nothing but its end of the pipe: another copy of a descriptor
            // (Bundor's end, QProcess's start-up pipe) would keep it open.
            dup2(lifelineEnd, 3);
            close_range(4, ~0U, 0);
            for (int fd = 0; fd < 3; ++fd)
                close(fd);
            char byte = 0;
            while (read(3, &byte, 1) < 0 && errno == EINTR) {
            }
            kill(0, SIGKILL);
            _exit(0);
        }
        const rlimit limit{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    connect(process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ended(code, status); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            notStarted();
    });
    process->start();
    group = process->processId();
    if (lifeline[0] >= 0) {
        close(lifeline[0]);
        lifeline[0] = -1;
    }
}

void Download::notStarted()
{
    // What cannot be started directly (a script without "#!", say) is left
    // to the shell, as runCommand does.
    if (!shellTried) {
        start(true);
        return;
    }
    finish(FetchOutcome::Failed);
}

void Download::ended(int exitCode, int exitStatus)
{
    // Whatever the command left running in its group goes with it.
    killGroup(SIGKILL);
    finish(exitStatus == QProcess::NormalExit && exitCode == 0 ? FetchOutcome::Complete
                                                               : FetchOutcome::Failed);
}

void Download::watch()
{
    const qint64 size = regularFileSize(partial);
    if (size > received) {
        received = size;
        sinceGrowth.restart();
    }
    if (ZApplication* app = application())
        app->setProgress(received, options.total);
    if (bar)
        bar->setProgress(received, options.total);
    if (received > options.cap)
        stop(FetchOutcome::TooLarge);
    else if (downloadSettings.stallSeconds > 0 &&
             sinceGrowth.hasExpired(qint64(downloadSettings.stallSeconds) * 1000))
        stop(FetchOutcome::Stalled);
}

void Download::cancel()
{
    stop(FetchOutcome::Cancelled);
}

void Download::stop(FetchOutcome why)
{
    if (done)
        return;
    finish(why);
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->disconnect(this);
    killGroup(SIGTERM);
    if (!process->waitForFinished(killDelayMs)) {
        killGroup(SIGKILL);
        process->waitForFinished(-1);
    }
    killGroup(SIGKILL);
}

void Download::killGroup(int signal)
{
    // Never 0 or -1: those would reach Bundor's own group or every process.
    if (group > 1)
        kill(-pid_t(group), signal);
}

void Download::finish(FetchOutcome result)
{
    if (done)
        return;
    done = true;
    outcome = result;
    if (loop)
        loop->quit();
}

FetchOutcome Download::settle(FetchOutcome result)
{
    const qint64 size = regularFileSize(partial);
    // Past the cap the kernel stopped the command, or it ended just then.
    if (size > options.cap)
        result = FetchOutcome::TooLarge;
    else if (result == FetchOutcome::Complete && size < 0)
        result = FetchOutcome::Failed;
    // busybox wget exits 0 on some cut transfers: a file of a known size is
    // whole only at that size.
    else if (result == FetchOutcome::Complete && options.total >= 0 && size != options.total)
        result = FetchOutcome::Failed;
    if (result == FetchOutcome::Complete) {
        if (std::rename(QFile::encodeName(partial).constData(),
                        QFile::encodeName(local).constData()) == 0)
            return result;
        result = FetchOutcome::Failed;
    }
    const bool kept = result != FetchOutcome::TooLarge && mayKeepParts(options) &&
                      size >= keptPartFloor && size <= options.cap;
    if (!kept)
        QFile::remove(partial);
    return result;
}

bool Download::isCancelInput(QObject* watched, QEvent* event) const
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_Backspace;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* softKey = qobject_cast<ZSoftKey*>(watched);
        const auto* click = static_cast<QMouseEvent*>(event);
        return softKey && click->position().x() >= softKey->width() / 2;
    }
    return false;
}

bool Download::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Input never starts another step while this one waits, nor waits
        // for the step's end: all but the cancel keys is dropped.
        if (isCancelInput(watched, event))
            cancel();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
