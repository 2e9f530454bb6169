// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"

#include "engine/commandTemplate.h"
#include "engine/lifeline.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

static const char markName[] = "BUNDOR_COMMAND=";

// The environment a command starts with: Bundor's own, a mark inherited
// from another Bundor left out, and this command's mark.
static std::vector<char*> environmentWith(QByteArray& mark)
{
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, markName, sizeof markName - 1) != 0)
            environment.push_back(*entry);
    environment.push_back(mark.data());
    environment.push_back(nullptr);
    return environment;
}

// Starts the program named by the first argument, searched for on the path.
static std::optional<pid_t> spawn(const QStringList& arguments, QByteArray& mark, qint64 fileLimit)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> environment = environmentWith(mark);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // What Bundor (or Qt) may ignore; a handled signal is reset by exec itself.
    for (const int ignorable : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGXFSZ})
        sigaddset(&mask, ignorable);
    posix_spawnattr_setsigdefault(&attributes, &mask);

    // The kernel holds the limit (a write beyond it fails with SIGXFSZ,
    // however fast the server sends). posix_spawn cannot set it in the
    // child: Bundor's own soft limit is lowered for the moment of the spawn,
    // in which the main thread, the only one that writes files, writes none.
    rlimit own{};
    getrlimit(RLIMIT_FSIZE, &own);
    const bool limited =
        fileLimit > 0 && (own.rlim_cur == RLIM_INFINITY || rlim_t(fileLimit) < own.rlim_cur);
    if (limited) {
        const rlimit child{rlim_t(fileLimit), own.rlim_max};
        setrlimit(RLIMIT_FSIZE, &child);
    }
    pid_t child = 0;
    const int error =
        posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environment.data());
    if (limited)
        setrlimit(RLIMIT_FSIZE, &own);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        return std::nullopt;
    return child;
}

std::optional<StartedCommand> startCommand(const QString& templ, const QStringList& values,
                                           qint64 fileLimit)
{
    static unsigned serial = 0;
    StartedCommand command;
    command.mark =
        QByteArray(markName) + QByteArray::number(getpid()) + '.' + QByteArray::number(++serial);
    // Starting the shell costs about as much as a small fetch: plain templates
    // go without it.
    std::optional<pid_t> pid;
    const QStringList plain = commandArguments(templ, values, false);
    if (!plain.isEmpty())
        pid = spawn(plain, command.mark, fileLimit);
    if (!pid && !plain.isEmpty() && plain.first() != QLatin1String("/bin/sh"))
        pid = spawn(commandArguments(templ, values, true), command.mark, fileLimit);
    if (!pid)
        return std::nullopt;
    command.pid = *pid;
    Lifeline::instance().hold(command.pid);
    return command;
}

// Whether the environment of process pid holds mark as one of its entries.
static bool carriesMark(pid_t pid, const QByteArray& mark)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray entries = '\0' + environment.readAll();
    return entries.contains('\0' + mark + '\0');
}

// The id the kernel handed out last (the last field of /proc/loadavg); 0 unknown.
static pid_t lastProcessId()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    return pid_t(load.readAll().trimmed().split(' ').last().toInt());
}

void signalCommand(const StartedCommand& command, int signal)
{
    // Never 0 or -1: those would reach Bundor's own group or every process.
    if (command.pid <= 1)
        return;
    kill(-command.pid, signal);
    // Process ids are handed out upwards: unless they wrapped round since
    // the command started, what it started has a higher id, and the
    // environments of older processes need not be read.
    const pid_t newest = lastProcessId();
    const bool wrapped = newest < command.pid;
    const pid_t own = getpid();
    DIR* processes = opendir("/proc");
    if (!processes)
        return;
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (*end == '\0' && id > 1 && id != own && (wrapped || id >= command.pid) &&
            carriesMark(pid_t(id), command.mark))
            kill(pid_t(id), signal);
    }
    closedir(processes);
}

void endCommand(const StartedCommand& command)
{
    signalCommand(command, SIGKILL);
    Lifeline::instance().release(command.pid);
}

static bool succeeded(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runCommand(const QString& templ, const QStringList& values)
{
    const std::optional<StartedCommand> command = startCommand(templ, values);
    if (!command)
        return false;
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(command->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    Lifeline::instance().release(command->pid);
    return waited == command->pid && succeeded(status);
}

// The shell would cut the command at a NUL, in the middle of a quoted value.
static bool holdsNul(const QStringList& values)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [](const QString& value) { return value.contains(QChar(0)); });
}

QStringList commandArguments(const QString& templ, const QStringList& values, bool throughShell)
{
    if (holdsNul(values))
        return {};
    if (!throughShell)
        if (const auto arguments = plainArguments(templ, values))
            return *arguments;
    const std::optional<QString> command = buildCommand(templ, values);
    if (!command)
        return {};
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), *command};
}
