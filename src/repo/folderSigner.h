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
    /// Writes the folder's E2.signed, its packages' i.signed and their
    /// screenshots' signed copies; the folder's entries in the root's table
    /// (its listing's hash, its packages' pages' own hashes when listed,
    /// else its node), none when a write failed.
    std::optional<QList<SumEntry>> write(bool listed, RepoReport& report) const;

    /// The pages of a folder: its listing (below the root) and its packages'.
    static qsizetype pageCount(const QString& folderPath, const RepoPages::Folder& folderPages);
    /// Up to so many pages a folder's may go into the root one by one,
    /// without proofs: a proof's level costs each page fetched 45 bytes, a
    /// page's line the root some 90, fetched once a visit.
    static constexpr qsizetype MaxListedPages = 16;
    /// And so many in all, that the root stays small whatever the tree.
    static constexpr qsizetype MaxRootPages = 128;
    /// The root's listing, for E2.root.
    QByteArray rootListing(RepoReport& report) const;

    /// The entry of the file at path (below root) named name; none, reported,
    /// when it cannot be read.
    static std::optional<SumEntry> entryOf(const QString& root, const QString& path,
                                           const QString& name, RepoReport& report);
    /// data written to path in one step; false, reported, when that fails.
    static bool writeFile(const QString& path, const QByteArray& data, RepoReport& report);

private:
    struct Screenshot {
        QString path; ///< as Bundor forms it
        QByteArray data;
    };
    struct Page {
        RepoPages::Package package;
        SumFile entries;
        QByteArray info;
        QList<Screenshot> screenshots;
    };
    static MerkleTree screenshotTree(const QList<Screenshot>& screenshots);
    bool readFiles(Page& page, RepoReport& report) const;
    bool writeScreenshots(const Page& page, RepoReport& report, qint64& bytes) const;
    QString root;
    QString path;
    RepoPages::Folder folder;
    QByteArray listing;
    QList<MerkleTree::Leaf> leaves;
    QList<Page> pages;
};
