// SPDX-License-Identifier: GPL-2.0-or-later
// Which directory is Bundor's, and keeping it to one running Bundor.
#pragma once

#include <QByteArray>

/// The program directory as the system's bytes, ending with "/": the
/// directory part of start (argv[0]) when it holds a "/", else, for a
/// program started by bare name from PATH, the directory of the running
/// executable. Empty when that cannot be told.
QByteArray programDirectory(const char* start);

/// Makes directory this process's for as long as it lives, by a lock on its
/// lock file (ProgramLayout::lockFile). False, with the reason on standard error, when
/// Bundor must not run from it: it is not valid UTF-8, another Bundor holds
/// it, or its lock file cannot be opened and locked (a symbolic link, not a
/// regular file, or any other error). A read-only directory, in which the
/// lock file cannot be made, is used without one (with a warning): nothing
/// Bundor writes can go there either.
bool claimProgramDirectory(const QByteArray& directory);
