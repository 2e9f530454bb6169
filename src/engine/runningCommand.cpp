// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/runningCommand.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a command and learns of its end without blocking, through a pidfd that the event loop
// watches or, failing that, a timer that asks every 50 ms. Both call reap(), as waitForEnd() does;
// it collects the exit status, lets release() clean up and then emits ended(). A command.pid above
// 0 means running, and release() resets it.
static constexpr int pollMs = 50;

RunningCommand::RunningCommand(QObject* parent) : QObject(parent)
{
    killTimer.setSingleShot(true);
    killTimer.setInterval(killDelayMs);
    connect(&killTimer, &QTimer::timeout, this, [this] { signalCommand(command, SIGKILL); });
    poll.setInterval(pollMs);
    connect(&poll, &QTimer::timeout, this, [this] { reap(WNOHANG); });
}

RunningCommand::~RunningCommand()
{
    if (!isRunning())
        return;
    // A command that runs to its end (an installer) is never cut midway.
    if (!runsToItsEnd)
        signalCommand(command, SIGKILL);
    // Collects the leader so that no zombie stays, trying again when a signal interrupts the wait.
    // ended() is not emitted from here.
    while (waitpid(command.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    release();
}

bool RunningCommand::start(const QString& templ, const QStringList& values, qint64 fileLimit)
{
    // Without a file for its output the command runs all the same.
    output.open();
    endedHow.clear();
    const std::optional<StartedCommand> started =
        startCommand(templ, values, fileLimit,
                     runsToItsEnd ? CommandLife::RunsToItsEnd : CommandLife::EndsWithBundor,
                     output.descriptor());
    if (!started)
        return false;
    command = *started;
    // Gives -1 where the kernel lacks the call, which selects the polling below.
    pidFd = int(syscall(SYS_pidfd_open, command.pid, 0));
    if (pidFd >= 0) {
        exitNotifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
        connect(exitNotifier, &QSocketNotifier::activated, this, [this] { reap(WNOHANG); });
    } else {
        poll.start();
    }
    return true;
}

void RunningCommand::stop()
{
    // A second call must not restart the timer, or repeated calls would put off the SIGKILL.
    if (!isRunning() || killTimer.isActive())
        return;
    signalCommand(command, SIGTERM);
    killTimer.start();
}

void RunningCommand::waitForEnd()
{
    if (isRunning())
        reap(0);
}

void RunningCommand::reap(int waitOptions)
{
    int status = 0;
    pid_t waited = 0;
    // With WNOHANG this gives 0 while the command still runs; with 0 it blocks until the end.
    while ((waited = waitpid(command.pid, &status, waitOptions)) < 0 && errno == EINTR) {
    }
    if (waited == 0)
        return;
    // Comes before ended(), so that whoever receives the signal finds isRunning() false.
    release();
    if (waited < 0)
        endedHow = QStringLiteral("ended unseen");
    else if (WIFEXITED(status))
        endedHow = QStringLiteral("status %1").arg(WEXITSTATUS(status));
    else
        endedHow = QStringLiteral("signal %1").arg(WTERMSIG(status));
    // waited is tested first: after a failed wait status is still 0, which would read as success.
    emit ended(waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

QString RunningCommand::report() const
{
    QString text = endedHow;
    for (const QString& line : output.lastLines())
        text += QLatin1Char('\n') + line;
    return text;
}

void RunningCommand::release()
{
    // Whatever the command left running goes with it, unless it is to stay.
    if (!runsToItsEnd)
        endCommand(command);
    command = {};
    killTimer.stop();
    poll.stop();
    delete exitNotifier;
    exitNotifier = nullptr;
    if (pidFd >= 0)
        close(pidFd);
    pidFd = -1;
}
