// SPDX-License-Identifier: GPL-2.0-or-later
#include "command.h"

#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

QString shellQuote(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

static bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// templ with each placeholder replaced by put(its value), in one pass.
static QString substitute(const QString& templ, const QStringList& values,
                          QString (*put)(const QString&))
{
    QString command;
    command.reserve(templ.size() + 64);
    for (int i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == QLatin1Char('%') && i + 1 < templ.size() && isAsciiDigit(templ.at(i + 1))) {
            int end = i + 1;
            int number = 0;
            while (end < templ.size() && isAsciiDigit(templ.at(end)) && number < 100)
                number = number * 10 + templ.at(end++).digitValue();
            if (number >= 1 && number <= values.size()) {
                command += put(values.at(number - 1));
                i = end - 1;
                continue;
            }
        }
        command += c;
    }
    return command;
}

QString buildCommand(const QString& templ, const QStringList& values)
{
    return substitute(templ, values, shellQuote);
}

static QString asItIs(const QString& value)
{
    return value;
}

// Nothing in it that /bin/sh would expand, quote, glob, redirect or assign.
static bool isPlainWord(const QString& word)
{
    static const QString punctuation = QStringLiteral("-_./:,+@%");
    for (const QChar c : word) {
        const bool alphanumeric = c.unicode() < 128 && c.isLetterOrNumber();
        if (!alphanumeric && !punctuation.contains(c))
            return false;
    }
    return true;
}

// The commands that /bin/sh carries out itself, whatever the path holds.
static bool isShellBuiltin(const QString& name)
{
    static const QSet<QString> builtins = [] {
        QSet<QString> names;
        for (const char* builtin :
             {".",        ":",        "alias",  "bg",    "break",   "cd",     "chdir",  "command",
              "continue", "echo",     "eval",   "exec",  "exit",    "export", "false",  "fc",
              "fg",       "getopts",  "hash",   "jobs",  "kill",    "local",  "printf", "pwd",
              "read",     "readonly", "return", "set",   "shift",   "test",   "times",  "trap",
              "true",     "type",     "ulimit", "umask", "unalias", "unset",  "wait"})
            names.insert(QLatin1String(builtin));
        return names;
    }();
    return builtins.contains(name);
}

// The arguments of templ with the values put in, when it is plain words that
// the shell would only split at blanks and then start as a program.
static std::optional<QStringList> plainArguments(const QString& templ, const QStringList& values)
{
    QStringList arguments;
    for (const QString& word : templ.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!isPlainWord(word))
            return std::nullopt;
        arguments.append(substitute(word, values, asItIs));
    }
    if (arguments.isEmpty() || isShellBuiltin(arguments.first()))
        return std::nullopt;
    return arguments;
}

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

bool runCommand(const QString& templ, const QStringList& values)
{
    // The shell would cut the command at a NUL, in the middle of a quoted value.
    for (const QString& value : values)
        if (value.contains(QChar(0)))
            return false;
    // Starting the shell costs about as much as a small fetch: plain templates
    // go without it. What cannot be started so (a script without "#!", say)
    // is left to the shell.
    if (const auto arguments = plainArguments(templ, values))
        if (const auto status = start(*arguments))
            return succeeded(*status);
    // Names reach the shell as their own UTF-8 bytes.
    return succeeded(std::system(buildCommand(templ, values).toUtf8().constData()));
}

QStringList commandArguments(const QString& templ, const QStringList& values, bool throughShell)
{
    for (const QString& value : values)
        if (value.contains(QChar(0)))
            return {};
    if (!throughShell)
        if (const auto arguments = plainArguments(templ, values))
            return *arguments;
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), buildCommand(templ, values)};
}
