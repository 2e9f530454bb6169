// SPDX-License-Identifier: GPL-2.0-or-later
// Emptying the download cache in-process, without a child process.
#pragma once

#include <QString>

#include <functional>

/// Whether the file at path is to stay.
using KeepsFile = std::function<bool(const QString& path)>;

/// Leaves dir an empty directory: everything below it is removed, as
/// "rm -f -R" of each entry would. A dir that is a symbolic link stays one
/// (the user may have put the cache elsewhere, such as on a memory card):
/// what it points at is emptied. Links found below dir are removed, never
/// followed. A dir that does not exist, or is a file, becomes a directory.
/// What cannot be removed stays; nothing is reported. An entry of dir named
/// spared (when given) stays too, and so does each file below dir that
/// keeps (when given) holds to, with the folders that lead to it.
void emptyDirectory(const QString& dir, const QString& spared = QString(),
                    const KeepsFile& keeps = {});
