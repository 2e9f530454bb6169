// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoPages.h"
#include "repo/repoReport.h"
#include "sign/merkleTree.h"
#include "sign/sumFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// One folder being signed: its leaves, then its signed pages once its
/// hash tree is known.
class FolderSigner {
public:
    FolderSigner(const QString& treeRoot, const QString& folderPath,
                 const RepoPages::Folder& folderPages);

    /// Reads the listing and each package's files; false, reported, when one fails.
    bool read(RepoReport& report);
    /// Writes the folder's E2.signed and its packages' i.signed; the entry
    /// of its node in the root's table, none when a write failed.
    std::optional<SumEntry> write(RepoReport& report) const;
    /// The root's listing, for E2.root.
    QByteArray rootListing(RepoReport& report) const;

    /// The entry of the file at path (below root) named name; none, reported,
    /// when it cannot be read.
    static std::optional<SumEntry> entryOf(const QString& root, const QString& path,
                                           const QString& name, RepoReport& report);
    /// data written to path in one step; false, reported, when that fails.
    static bool writeFile(const QString& path, const QByteArray& data, RepoReport& report);

private:
    struct Page {
        RepoPages::Package package;
        SumFile entries;
        QByteArray info;
    };
    QString root;
    QString path;
    RepoPages::Folder folder;
    QByteArray listing;
    QList<MerkleTree::Leaf> leaves;
    QList<Page> pages;
};
