// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A server's file tree as it lies on disk: a directory with an "i.nfo" is a
/// package, any other directory is a folder. Hidden directories are left
/// out, and so are those whose names a listing cannot hold.
/// bundor-repo never follows a symbolic link, not even one that points
/// inside the tree: it reads and writes nothing outside its tree.
class RepoTree {
public:
    struct Folder {
        QString path; ///< relative to the root, "a/b"; empty for the root
        QStringList folders;
        QStringList packages;
        QStringList links; ///< the symbolic links in the folder, as paths that name them
        /// Its directories whose names a listing cannot hold (a line feed,
        /// a carriage return or a NUL), as paths that name them: left out.
        QStringList unlistable;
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
    /// What it reports of a directory whose name a listing cannot hold.
    static QString unlistableProblem();
    /// path as a report line shows it: its line feeds, carriage returns and
    /// NULs as \\n, \\r and \\0.
    static QString shownPath(const QString& path);
};
