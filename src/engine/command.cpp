// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"

#include "engine/commandTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Starts the program named by the first argument, searched for on the path,
// and waits for it: its wait status, or nothing when it could not be started.
static std::optional<int> start(const QStringList& arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

static bool succeeded(int status)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The shell would cut the command at a NUL, in the middle of a quoted value.
static bool holdsNul(const QStringList& values)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [](const QString& value) { return value.contains(QChar(0)); });
}

bool runCommand(const QString& templ, const QStringList& values)
{
    if (holdsNul(values))
        return false;
    // Starting the shell costs about as much as a small fetch: plain templates
    // go without it. What cannot be started so (a script without "#!", say)
    // is left to the shell.
    if (const auto arguments = plainArguments(templ, values))
        if (const auto status = start(*arguments))
            return succeeded(*status);
    // Names reach the shell as their own UTF-8 bytes.
    const std::optional<QString> command = buildCommand(templ, values);
    return command && succeeded(std::system(command->toUtf8().constData()));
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
