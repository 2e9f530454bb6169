// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The files Bundor may fetch from a tree, found the way it browses: the
/// root listing, every folder an entry leads to, and in each package
/// directory its i.nfo, the package file it names and the screenshots it
/// counts; then the root's index E2.idx and E2.idx.gz. Only files that exist are named.
class RepoWalk {
public:
    /// The files below root as paths relative to the server, formed as
    /// Bundor forms them ("/E2.list", "/games/arcade/invaders/i.nfo").
    static QStringList files(const QString& root);

private:
    explicit RepoWalk(const QString& treeRoot) : root(treeRoot) {}
    void walkFolder(const QString& curDir);
    void walkPackage(const QString& packageDir);
    void addIfFile(const QString& path);

    QString root;
    QStringList found;
    QStringList visited;
};
