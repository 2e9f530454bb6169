// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZDataSessionManager.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <unistd.h>
#include <utility>

namespace {

constexpr int defaultDelayMs = 1500; // about what a modem takes to dial

// command is never empty here. The profile name stays one argument, whatever
// blanks, quotes or "$(...)" it holds: no shell sees it.
void prepare(QProcess& process, const QStringList& command, int id, const QString& profile)
{
    process.setProgram(command.first());
    process.setArguments(command.mid(1) << profile);
    // Several links may be open on one profile; the id tells them apart.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("EZX_LINK_ID"), QString::number(id));
    process.setProcessEnvironment(environment);
    // Standard output carries the remote control's replies: keep commands off it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

} // namespace

ZDataSessionManager::ZDataSessionManager(QObject* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromLatin1(name));
}

bool ZDataSessionManager::init(bool)
{
    upCommand = QProcess::splitCommand(qEnvironmentVariable("EZX_LINK_UP_COMMAND"));
    downCommand = QProcess::splitCommand(qEnvironmentVariable("EZX_LINK_DOWN_COMMAND"));
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("EZX_LINK_DELAY_MS", &ok);
    delayMs = ok && delay >= 0 ? delay : defaultDelayMs;
    ready = true;
    return true;
}

int ZDataSessionManager::openLink(const QString& profile)
{
    if (!ready || profile.isEmpty())
        return -1;
    const int id = nextId++;
    links.insert(id, Link{profile});
    // Ids are never reused, so a late timer or start finds a closed link gone.
    if (upCommand.isEmpty())
        QTimer::singleShot(delayMs, this, [this, id] { bringUp(id); });
    else
        // QProcess may report a failed start inside start(): start it from
        // the event loop, so that no outcome is reported inside this call.
        QTimer::singleShot(0, this, [this, id] { startUpCommand(id); });
    return id;
}

bool ZDataSessionManager::closeLink(int id)
{
    const auto it = links.constFind(id);
    if (it == links.cend())
        return false;
    if (it->process)
        release(it->process);
    const QString profile = it->profile;
    links.erase(it);
    // A cancelled opening may have done part of its work: take it down too.
    if (!downCommand.isEmpty()) {
        QProcess process;
        prepare(process, downCommand, id, profile);
        process.startDetached();
    }
    return true;
}

ZDataSessionManager::Link* ZDataSessionManager::opening(int id)
{
    const auto it = links.find(id);
    return it == links.end() || it->up ? nullptr : &*it;
}

void ZDataSessionManager::startUpCommand(int id)
{
    Link* link = opening(id);
    if (!link)
        return;
    auto* process = new QProcess(this);
    link->process = process;
    connect(process, &QProcess::finished, this,
            [this, id](int exitCode, QProcess::ExitStatus exitStatus) {
                if (exitStatus == QProcess::NormalExit && exitCode == 0)
                    bringUp(id);
                else
                    fail(id, CommandFailed, exitStatus == QProcess::NormalExit ? exitCode : 0);
            });
    connect(process, &QProcess::errorOccurred, this, [this, id](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(id, CommandNotStarted, 0);
    });
    prepare(*process, upCommand, id, link->profile);
    // A group of its own, so that a cancel ends what it started as well.
    process->setChildProcessModifier([] { setpgid(0, 0); });
    process->start();
}

void ZDataSessionManager::bringUp(int id)
{
    Link* link = opening(id);
    if (!link)
        return;
    if (link->process)
        release(std::exchange(link->process, nullptr));
    link->up = true;
    ZLinkInfo info{id, link->profile};
    emit connected(id, info);
}

void ZDataSessionManager::fail(int id, unsigned short reason, unsigned short status)
{
    Link* link = opening(id);
    if (!link)
        return;
    if (link->process)
        release(link->process);
    links.remove(id);
    emit openFailed(id, reason, status);
}

void ZDataSessionManager::release(QProcess* process)
{
    // Its signals may still come; they find the link reported or closed.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // Never 0 or 1: those would reach Bundor's own group or every process.
    if (const qint64 group = process->processId(); group > 1)
        ::kill(-pid_t(group), SIGKILL);
    process->kill();
}

bool getProfileNamebySelect(QString& name)
{
    name = qEnvironmentVariable("EZX_DATA_PROFILE", QStringLiteral("Internet"));
    return !name.isEmpty();
}
