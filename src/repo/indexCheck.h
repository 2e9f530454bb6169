// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoTree.h"

#include <QString>

class RepoReport;

/// Compares a tree's index "E2.idx" with the one index would write now:
/// a package it leaves out or names without its directory, and a version
/// or description that its i.nfo no longer gives, which Find and Updates
/// on the phone would show; and a diff E2.idx.diff that does not lead to
/// the index. A tree without an index is not checked.
class IndexCheck {
public:
    /// folders as RepoTree::folders() of root gives them.
    static void check(const QString& root, const QList<RepoTree::Folder>& folders, RepoReport& log);

private:
    static void checkDiff(const QString& root, const QString& index, RepoReport& log);
};
