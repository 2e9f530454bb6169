// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>
#include <QStringList>

/// Writes the listing file "E2.list" of every folder of a tree from the tree
/// itself: subfolders first, then packages, each group sorted; and the
/// tree's index "E2.idx" of every package (PackageIndex).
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
};
