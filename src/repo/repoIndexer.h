// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/// Writes the listing file "E2.list" of every folder of a tree from the tree
/// itself: subfolders first, then packages, each group sorted; and the
/// tree's index "E2.idx" of every package (PackageIndex), and the same
/// index packed with gzip, "E2.idx.gz", that Bundor fetches in its place.
class RepoIndexer {
public:
    /// force replaces listings that exist; otherwise each is brought up to
    /// date with the tree as ListingUpdate says, and written only when that
    /// changes it. The index is always written anew. Reports each file
    /// written, updated or kept, and as failed each one that could not be
    /// written.
    static RepoReport index(const QString& root, bool force);

    /// The listing of a folder at path (empty for the root), in the nesting
    /// the program reads: it appends what follows a folder entry's first "/"
    /// to the current path, and goes back up by cutting at the last "/", so
    /// "/name" at the root and "//name" below it.
    static QStringList entries(const QString& path, const QStringList& folders,
                               const QStringList& packages);

private:
    static void writePacked(const QString& index, const QString& packed, RepoReport& report);
    /// The index file at index as it is, none when there is none (or a link).
    static std::optional<QByteArray> readIndex(const QString& index);
    /// Writes diff, the diff from before (the index this run replaced) to
    /// the one at index now; kept when the index is the same, removed when
    /// there was none before.
    static void writeDiff(const std::optional<QByteArray>& before, const QString& index,
                          const QString& diff, RepoReport& report);
};
