// SPDX-License-Identifier: GPL-2.0-or-later
// External commands run from templates (commandTemplate.h).
#pragma once

#include <QString>
#include <QStringList>

/// Builds the command and runs it, waiting for it. A template of plain words
/// (no quotes, expansions, operators or shell builtins) is started without a
/// shell, with the arguments /bin/sh would give it; any other runs through
/// /bin/sh. True when it exited with status 0; false, running nothing, for a
/// template that is not usable.
bool runCommand(const QString& templ, const QStringList& values);

/// The program and its arguments that carry out templ with values, as
/// runCommand starts it: the plain words themselves, or, for any other
/// template or with throughShell, /bin/sh -c and the built command. Empty
/// when a value holds a NUL, which the shell would cut the command at, or
/// when the template is not usable.
QStringList commandArguments(const QString& templ, const QStringList& values, bool throughShell);
