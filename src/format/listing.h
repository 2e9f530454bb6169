// SPDX-License-Identifier: GPL-2.0-or-later
// A directory's listing file: one entry a line, "/" + name for a folder,
// a bare name for a package.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

/// A server's listing is cut to what a phone's list can hold: so many
/// entries, and so many bytes of them in all.
constexpr int MaxListingEntries = 100000;
constexpr qint64 MaxListingBytes = 16 * 1024 * 1024;
/// A line longer than this, line end included, names nothing a path could
/// hold: it is skipped whole, so that no entry is a cut name.
constexpr qint64 MaxListingLine = 4096;

/// The entries of the listing file at path, in file order, each decoded from
/// UTF-8 as if on its own (a bad byte stays in its entry), without its line end and with one
/// trailing blank removed; blank lines are entries too. At most MaxListingEntries, and
/// MaxListingBytes of lines in all; lines longer than MaxListingLine are left out. Empty when the
/// file cannot be read.
QStringList readListing(const QString& path);

/// The entry of one line of a listing (without its line end), as
/// readListing() reads it.
QString listingEntry(QByteArrayView line);

/// True when ".." stands in name as a whole path component: such folder,
/// package and package file names are refused.
bool hasDotDotComponent(const QString& name);

/// True when a folder, package or package file name from a server cannot
/// stand in a path of the cache: a ".." component, or a component that is a
/// name the cache keeps Bundor's own files under (ServerLayout::isOwnName).
bool isRefusedName(const QString& name);

inline bool isFolderEntry(const QString& entry)
{
    return entry.startsWith(QLatin1Char('/'));
}
