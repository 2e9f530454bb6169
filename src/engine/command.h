// SPDX-License-Identifier: GPL-2.0-or-later
// External commands run from templates (commandTemplate.h): the one way
// Bundor starts a program.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

/// A command startCommand started: the leader of its own process group, and
/// the mark ("BUNDOR_COMMAND=...") its environment hands down to every
/// process it starts, so that one that leaves the group (setsid) is still found.
struct StartedCommand {
    pid_t pid = 0;
    QByteArray mark;
};

/// How long a command lives: it ends with Bundor, however Bundor ends (held
/// by the lifeline), or runs to its own end whatever happens to Bundor, as
/// an installer must: half an install is worse than none.
enum class CommandLife { EndsWithBundor, RunsToItsEnd };

/// Starts the command built from templ and values in a process group of its
/// own, living as life says, with standard input on /dev/null, standard
/// output and error on the descriptor output (on /dev/null without one;
/// never Bundor's own), and each file it writes limited to fileLimit bytes
/// (0: no limit). A template of plain
/// words (no quotes, expansions, operators or shell builtins) is started
/// without a shell, with the arguments /bin/sh would give it; any other, and
/// a program that cannot be started so (a script without "#!"), runs through
/// /bin/sh. Nothing when the template is not usable or nothing could start.
std::optional<StartedCommand> startCommand(const QString& templ, const QStringList& values,
                                           qint64 fileLimit = 0,
                                           CommandLife life = CommandLife::EndsWithBundor,
                                           int output = -1);

/// Sends signal to command's group and to every process carrying its mark.
void signalCommand(const StartedCommand& command, int signal);

/// Once command's leader (one that ends with Bundor) has been waited for:
/// kills what it left running and lets the lifeline forget it.
void endCommand(const StartedCommand& command);

/// Starts the command as startCommand does and waits for it. True when it
/// exited with status 0; false, running nothing, for a template that is not
/// usable. What it leaves running is left alone.
bool runCommand(const QString& templ, const QStringList& values);

/// The program and its arguments that carry out templ with values, as
/// runCommand starts it: the plain words themselves, or, for any other
/// template or with throughShell, /bin/sh -c and the built command. Empty
/// when a value holds a NUL, which the shell would cut the command at, or
/// when the template is not usable.
QStringList commandArguments(const QString& templ, const QStringList& values, bool throughShell);
