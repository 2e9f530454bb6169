// SPDX-License-Identifier: GPL-2.0-or-later
// The server's index of every package, as Bundor reads it for Find.
#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>

/// One package of the index: where it is listed and what it is.
struct IndexedPackage {
    QString folder;  ///< its folder as Bundor forms it ("" at the root)
    QString name;    ///< its entry in that folder's listing
    QString version; ///< as its i.nfo gives it, empty without one
    QString summary; ///< the first line of its description, plain text
};

/// A line of the index longer than this, line end included, is skipped whole.
constexpr qint64 MaxIndexLine = 8192;

/// The packages of the index file at path, in file order: at most
/// MaxListingEntries, from its first MaxListingBytes; lines longer than
/// MaxIndexLine, lines without four fields, with a bad escape, an empty
/// name, a name with "/", a folder starting with "/" or a ".." path component are left out. Empty
/// when it cannot be read.
QList<IndexedPackage> readServerIndex(const QString& path);

/// What stands between a result's name and its folder in its row: " · ",
/// the middle dot spelt in Latin-1.
inline constexpr QLatin1String IndexedRowSeparator(" \xb7 ");

/// The row text of package in a list of results: its name first, so that a
/// row too short cuts its folder, then IndexedRowSeparator and its folder
/// (nothing more at the root): "snake · games/arcade".
QString indexedRow(const IndexedPackage& package);
