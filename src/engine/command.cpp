// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"

#include "engine/commandTemplate.h"
#include "engine/lifeline.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

// How every command starts: standard input, output and error on /dev/null,
// a process group of its own, no signal blocked, and the signals Bundor (or
// Qt) may ignore back to their defaults; a handled signal is reset by exec
// itself. Made once: each file action asks the kernel for the descriptor limit.
namespace {
struct SpawnSetup {
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t mask;
        sigemptyset(&mask);
        posix_spawnattr_setsigmask(&attributes, &mask);
        for (const int ignorable : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGXFSZ})
            sigaddset(&mask, ignorable);
        posix_spawnattr_setsigdefault(&attributes, &mask);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
};
} // namespace

// The file actions of a command whose output goes to output: the same but
// for descriptors 1 and 2.
namespace {
struct OutputActions {
    explicit OutputActions(int output)
    {
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, output, 1);
        posix_spawn_file_actions_adddup2(&files, output, 2);
    }
    ~OutputActions() { posix_spawn_file_actions_destroy(&files); }
    OutputActions(const OutputActions&) = delete;
    OutputActions& operator=(const OutputActions&) = delete;

    posix_spawn_file_actions_t files;
};
} // namespace

// Starts the program named by the first argument, searched for on the path.
static std::optional<pid_t> spawn(const QStringList& arguments, QByteArray& mark, qint64 fileLimit,
                                  int output)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> environment = environmentWith(mark);

    static const SpawnSetup setup;
    // The kernel holds the limit (a write beyond it fails with SIGXFSZ,
    // however fast the server sends). posix_spawn cannot set it in the
    // child: Bundor's own soft limit is lowered for the moment of the spawn,
    // in which the main thread, the only one that writes files, writes none.
    rlimit own{};
    const bool limited = fileLimit > 0 && getrlimit(RLIMIT_FSIZE, &own) == 0 &&
                         (own.rlim_cur == RLIM_INFINITY || rlim_t(fileLimit) < own.rlim_cur);
    if (limited) {
        const rlimit child{rlim_t(fileLimit), own.rlim_max};
        setrlimit(RLIMIT_FSIZE, &child);
    }
    const std::optional<OutputActions> toOutput =
        output >= 0 ? std::make_optional<OutputActions>(output) : std::nullopt;
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], toOutput ? &toOutput->files : &setup.files,
                                   &setup.attributes, argv.data(), environment.data());
    if (limited)
        setrlimit(RLIMIT_FSIZE, &own);
    if (error != 0)
        return std::nullopt;
    return child;
}

std::optional<StartedCommand> startCommand(const QString& templ, const QStringList& values,
                                           qint64 fileLimit, CommandLife life, int output)
{
    static unsigned serial = 0;
    static const QByteArray markPrefix = QByteArray(markName) + QByteArray::number(getpid()) + '.';
    StartedCommand command;
    command.mark = markPrefix + QByteArray::number(++serial);
    // Starting the shell costs about as much as a small fetch: plain templates
    // go without it.
    std::optional<pid_t> pid;
    const QStringList plain = commandArguments(templ, values, false);
    if (!plain.isEmpty())
        pid = spawn(plain, command.mark, fileLimit, output);
    if (!pid && !plain.isEmpty() && plain.first() != QLatin1String("/bin/sh"))
        pid = spawn(commandArguments(templ, values, true), command.mark, fileLimit, output);
    if (!pid)
        return std::nullopt;
    command.pid = *pid;
    if (life == CommandLife::EndsWithBundor)
        Lifeline::instance().hold(command.pid, command.mark.constData());
    return command;
}

// A file of /proc read whole into buffer, with a NUL before and after it;
// its length, 0 when it cannot be read. Plain calls: a scan reads many.
static size_t readProcFile(const char* path, std::vector<char>& buffer)
{
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    size_t length = 1;
    buffer[0] = '\0';
    for (;;) {
        if (length + 1 >= buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t got = read(file, buffer.data() + length, buffer.size() - length - 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += size_t(got);
    }
    close(file);
    buffer[length] = '\0';
    return length - 1;
}

// Whether the environment of process pid holds mark as one of its entries.
static bool carriesMark(pid_t pid, const QByteArray& mark, std::vector<char>& buffer)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/environ", int(pid));
    const size_t length = readProcFile(path, buffer);
    if (length < size_t(mark.size()))
        return false;
    // Entries are NUL-terminated: a match must start at an entry and end with it.
    const char* const end = buffer.data() + length + 1;
    for (const char* at = buffer.data(); at < end;) {
        const char* found = static_cast<const char*>(
            memmem(at, size_t(end - at), mark.constData(), size_t(mark.size())));
        if (!found)
            return false;
        if (found[-1] == '\0' && found[mark.size()] == '\0')
            return true;
        at = found + 1;
    }
    return false;
}

// The id the kernel handed out last (the last field of /proc/loadavg); 0 unknown.
static pid_t lastProcessId(std::vector<char>& buffer)
{
    const size_t length = readProcFile("/proc/loadavg", buffer);
    const char* last = static_cast<const char*>(memrchr(buffer.data() + 1, ' ', length));
    return last ? pid_t(std::atol(last + 1)) : 0;
}

// Beyond this many ids handed out since a command started, reading the
// list of processes costs less than trying each id.
static constexpr pid_t probedIds = 512;

void signalCommand(const StartedCommand& command, int signal)
{
    // Never 0 or -1: those would reach Bundor's own group or every process.
    if (command.pid <= 1)
        return;
    kill(-command.pid, signal);
    // Process ids are handed out upwards: unless they wrapped round since
    // the command started, what it started has an id between the command's
    // and the newest, and older processes need not be looked at. On a phone
    // few processes start meanwhile: those ids are tried one by one.
    std::vector<char> buffer(4096);
    const pid_t newest = lastProcessId(buffer);
    const pid_t own = getpid();
    const auto signalMarked = [&](pid_t id) {
        if (id > 1 && id != own && carriesMark(id, command.mark, buffer))
            kill(id, signal);
    };
    if (newest >= command.pid && newest - command.pid < probedIds) {
        for (pid_t id = command.pid; id <= newest; ++id)
            signalMarked(id);
        return;
    }
    const bool wrapped = newest < command.pid;
    DIR* processes = opendir("/proc");
    if (!processes)
        return;
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (*end == '\0' && (wrapped || id >= command.pid))
            signalMarked(pid_t(id));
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
