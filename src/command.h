// SPDX-License-Identifier: GPL-2.0-or-later
// External commands built from templates.
#pragma once

#include <QString>
#include <QStringList>

/// value in single quotes for /bin/sh, so that it stays one argument.
QString shellQuote(const QString& value);

/// templ with "%1", "%2", ... replaced by the quoted values in one pass: a
/// substituted value is never scanned again. Placeholders without a value stay.
QString buildCommand(const QString& templ, const QStringList& values);

/// Builds the command and runs it, waiting for it. A template of plain words
/// (no quotes, expansions, operators or shell builtins) is started without a
/// shell, with the arguments /bin/sh would give it; any other runs through
/// /bin/sh. True when it exited with status 0.
bool runCommand(const QString& templ, const QStringList& values);

/// The program and its arguments that carry out templ with values, as
/// runCommand starts it: the plain words themselves, or, for any other
/// template or with throughShell, /bin/sh -c and the built command. Empty
/// when a value holds a NUL, which the shell would cut the command at.
QStringList commandArguments(const QString& templ, const QStringList& values, bool throughShell);
