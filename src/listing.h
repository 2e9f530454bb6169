// SPDX-License-Identifier: GPL-2.0-or-later
// A directory's listing file: one entry a line, "/" + name for a folder,
// a bare name for a package.
#pragma once

#include <QString>
#include <QStringList>

/// The entries of the listing file at path, in file order, each with one
/// trailing blank removed; blank lines are entries too. Empty when the file
/// cannot be read.
QStringList readListing(const QString& path);

/// True when ".." stands in name as a whole path component: such folder,
/// package and package file names are refused.
bool hasDotDotComponent(const QString& name);

inline bool isFolderEntry(const QString& entry) { return entry.startsWith(QLatin1Char('/')); }
