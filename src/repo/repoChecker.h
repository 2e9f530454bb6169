// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "repo/repoReport.h"
#include "repo/repoTree.h"

/// Reads a server's tree the way Bundor browses it, from the root listing
/// through every folder entry, and reports what would go wrong.
class RepoChecker {
public:
    /// The problems found below root, one line each with the file and line;
    /// on a sound tree one line that says so, with what was checked.
    static RepoReport check(const QString& root);

private:
    explicit RepoChecker(const QString& treeRoot) : root(treeRoot) {}

    /// Everything but the links no listing leads to.
    void checkTree();

    /// curDir is the folder's path as the program forms it ("" at the root).
    void checkFolder(const QString& curDir);
    bool firstVisit(const QString& dir);
    /// The path of the folder a folder entry leads to, null when it is not there.
    QString folderEntry(const QString& curDir, const QString& listing, int line,
                        const QString& name);
    /// The directory of the package an entry names, null when it is not there.
    QString packageEntry(const QString& curDir, const QString& listing, int line,
                         const QString& name);

    /// The tree's folders and packages that no listing names.
    void reportUnlisted(const QList<RepoTree::Folder>& tree);
    /// Keeps dir as named by a listing.
    void named(const QString& dir);

    QString root;
    RepoReport log;
    QSet<QString> visited;
    QSet<QString> namedDirs;
    qsizetype packagesChecked = 0;
};
