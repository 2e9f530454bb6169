// SPDX-License-Identifier: GPL-2.0-or-later
// A command run without waiting for it.
#pragma once

#include "engine/command.h"
#include "engine/commandOutput.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

/// One command started by startCommand and watched from the event loop:
/// ended() tells its end, after what it left running has been killed.
class RunningCommand : public QObject {
    Q_OBJECT
public:
    explicit RunningCommand(QObject* parent = nullptr);
    /// A command still running is killed and waited for (only waited for
    /// when it runs to its end: an installer is not cut midway).
    ~RunningCommand() override;

    /// False when nothing could be started; ended() then never comes.
    bool start(const QString& templ, const QStringList& values, qint64 fileLimit = 0);
    bool isRunning() const { return command.pid > 0; }
    /// Whether the command started next runs to its end, Bundor's end or
    /// not, and what it leaves running when its leader ends stays, as an
    /// installer and the program it starts (unless told so, the command
    /// and all it started end with its leader, and with Bundor).
    void setRunsToItsEnd(bool runs) { runsToItsEnd = runs; }
    /// Blocks until the command's leader ends, then tells it as ended() does.
    void waitForEnd();
    /// How the command ended and, when it wrote any, the last lines of its
    /// output, for the log: "status 1" or "signal 9", then each line after
    /// a line feed. Empty before it has ended.
    QString report() const;
    /// Asks the command and all it started to end (SIGTERM), and kills
    /// them (SIGKILL) if they are still there after killDelayMs; returns at once.
    void stop();

    static constexpr int killDelayMs = 2000;

signals:
    /// The command's leader ended: exited (with succeeded telling whether
    /// with status 0) or killed.
    void ended(bool succeeded);

private:
    void reap(int waitOptions);
    void release();

    StartedCommand command;
    CommandOutput output;
    QString endedHow;
    bool runsToItsEnd = false;
    int pidFd = -1;
    QSocketNotifier* exitNotifier = nullptr;
    QTimer poll; // where no pidfd can be had, the end is looked for instead
    QTimer killTimer;
};
