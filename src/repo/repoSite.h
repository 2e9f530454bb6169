// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/webPage.h"
#include "sign/signature.h"
#include "sign/sumFile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class PackageInfo;

/// A tree's web site, read the way Bundor browses the tree: an index page
/// at the root (the repository, its key, the line that adds it to Bundor,
/// its folders and packages), a page in each folder a listing leads to, and
/// one in each package directory ("index.html" all of them). The pages show
/// what the tree's files say, nothing else: the same tree gives the same
/// bytes, so check can tell pages that are older than the tree.
class RepoSite {
public:
    /// A package file a page links to, with the size and SHA-256 the page
    /// gives (its i.nfo's lines): html checks them against the file.
    struct Download {
        QString info; ///< the package's i.nfo, as a path below the root
        QString file; ///< the package file, as a path below the root
        QString sha256;
    };

    /// The site of the tree at root; url is the server's address for the
    /// line that adds it to Bundor (empty: a placeholder stands there).
    RepoSite(const QString& root, const QString& url);

    const QList<WebPage>& pages() const { return site; }
    const QList<Download>& downloads() const { return linked; }

    /// The server's address the root's page at path was written with; empty
    /// when there is no such page or it has none.
    static QString urlOf(const QString& indexPage);

private:
    void addFolder(const QString& curDir);
    /// The folder's folders and packages as its page lists them, into page;
    /// the folders it leads to, as Bundor forms their paths.
    QStringList listFolder(const QString& curDir, WebPage& page);
    /// The page of the package at packageDir (a normal path) whose i.nfo says info.
    void addPackage(const QString& packageDir, const QList<QByteArray>& lines,
                    const PackageInfo& info);
    /// The index page's head: the repository, its key and the server's line.
    QString repositoryPart() const;
    void addCrumbs(WebPage& page, const QString& normalDir) const;

    QString root;
    QString serverUrl;
    QString repository;
    std::optional<SumHeader> header; ///< E2.root's, when its signature is one
    Signature signature;             ///< E2.root's
    QList<WebPage> site;
    QList<Download> linked;
    QSet<QString> visited;
};
