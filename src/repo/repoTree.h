// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A server's file tree as it lies on disk: a directory with an "i.nfo" is a
/// package, any other directory is a folder. Hidden directories are left out.
/// bundor-repo never follows a symbolic link, not even one that points
/// inside the tree: it reads and writes nothing outside its tree.
class RepoTree {
public:
    struct Folder {
        QString path; ///< relative to the root, "a/b"; empty for the root
        QStringList folders;
        QStringList packages;
        QStringList links; ///< the symbolic links in the folder, as paths that name them
    };

    /// The root and every folder below it, each before its subfolders; names
    /// sorted without regard to case, then by their characters.
    static QList<Folder> folders(const QString& root);

    /// path below root, as a path that also names it to the user.
    static QString filePath(const QString& root, const QString& path);

    /// The first symbolic link on the way from base down relative (its own
    /// last component included), as a path that names it; empty when there
    /// is none. base itself is not looked at.
    static QString linkOnPath(const QString& base, const QString& relative);
    /// What bundor-repo reports of such a link.
    static QString linkProblem();
};
