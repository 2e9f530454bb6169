// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The files Bundor may fetch from a tree, found the way it browses: the
/// root listing, every folder an entry leads to, and in each package
/// directory its i.nfo, the package file it names and the screenshots it
/// counts; then the root's index E2.idx. Only files that exist are named.
class RepoWalk {
public:
    /// The files below root as paths relative to the server, formed as
    /// Bundor forms them ("/E2.list", "/games/arcade/invaders/i.nfo").
    /// A symbolic link on the way is not followed: it goes to links, as a
    /// path that names it, when links is given.
    static QStringList files(const QString& root, QStringList* links = nullptr);

private:
    explicit RepoWalk(const QString& treeRoot) : root(treeRoot) {}
    void walkFolder(const QString& curDir);
    void walkPackage(const QString& packageDir);
    void addIfFile(const QString& path);
    /// False, the link noted, when path below root passes a symbolic link.
    bool linkFree(const QString& path);

    QString root;
    QStringList found;
    QStringList visited;
    QStringList links;
};
