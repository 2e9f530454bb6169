// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoTree.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// A listing that exists, brought up to date with the tree: its entries
/// whose folder or package is still there stay as written and in their
/// order, those whose folder or package is gone are dropped, and the
/// tree's folders and packages that no entry names are added, new folders
/// after the last folder entry (first when there is none), new packages at
/// the end, each group sorted as index sorts them. Entries that name
/// nothing of the tree ("", "..", a ".." component) stay for check to
/// report.
class ListingUpdate {
public:
    /// lines are the listing's lines as they stand (without line ends), of
    /// folder (as RepoTree::folders() of root gives it).
    ListingUpdate(const QString& root, const RepoTree::Folder& folder,
                  const QList<QByteArray>& lines);

    /// The listing's lines after the update.
    const QList<QByteArray>& lines() const { return updated; }
    /// The entries added and dropped, as they stand in the listing.
    const QStringList& added() const { return addedEntries; }
    const QStringList& dropped() const { return droppedEntries; }
    bool changes() const { return !addedEntries.isEmpty() || !droppedEntries.isEmpty(); }

private:
    /// The directory an entry leads to, null for one that names nothing
    /// of the tree.
    QString target(const QString& entry) const;

    QString root;
    RepoTree::Folder folder;
    QList<QByteArray> updated;
    QStringList addedEntries;
    QStringList droppedEntries;
};
