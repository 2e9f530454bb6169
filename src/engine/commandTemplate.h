// SPDX-License-Identifier: GPL-2.0-or-later
// Command templates from the settings, with values put in so that each
// value stays one argument of the shell that reads the template, whatever
// it holds. A second parser the template hands a value to (sh -c, eval,
// awk's system()) reads it again: what keeps a server's bytes inert there
// is that they only ever come as plain text (ServerLayout::isPlainText).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// value in single quotes for /bin/sh, so that it stays one argument.
QString shellQuote(const QString& value);

/// templ with "%1", "%2", ... replaced by the values in one pass (a
/// substituted value is never scanned again), each written for where its
/// placeholder stands: bare, the value single-quoted; inside '...', its own
/// "'" written as '\''; inside "...", its \ " $ and ` escaped. Placeholders
/// without a value stay, and so does an escaped "\%1". Nothing when templ is
/// not usable (isUsableTemplate).
std::optional<QString> buildCommand(const QString& templ, const QStringList& values);

/// True when /bin/sh reads templ the way buildCommand does: its quotes,
/// "$(...)", "${...}" and backquotes close, no placeholder stands inside
/// backquotes, "${...}" or "$'...'" (where no quoting can hold a value), and
/// it has no here-document and no "case" inside "$(...)", whose quoting is
/// not followed.
bool isUsableTemplate(const QString& templ);

/// The arguments of templ with the values put in, when templ is plain words
/// (no quotes, expansions, operators or shell builtins) that /bin/sh would
/// only split at blanks and start as a program; nothing otherwise.
std::optional<QStringList> plainArguments(const QString& templ, const QStringList& values);
