// SPDX-License-Identifier: GPL-2.0-or-later
// External commands run from templates (commandTemplate.h), and fetching
// into the cache.
#pragma once

#include <QString>
#include <QStringList>

/// Builds the command and runs it, waiting for it. A template of plain words
/// (no quotes, expansions, operators or shell builtins) is started without a
/// shell, with the arguments /bin/sh would give it; any other runs through
/// /bin/sh. True when it exited with status 0; false, running nothing, for a
/// template that is not usable.
bool runCommand(const QString& templ, const QStringList& values);

/// Fetches url to the local path with the fetch command (global wget). The
/// download goes to a temporary name beside local and replaces local only
/// when the command succeeded, so a broken transfer never counts as fetched.
void fetchFile(const QString& local, const QString& url);
