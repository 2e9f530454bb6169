// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoTree.h"
#include "format/serverLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

// Walks a tree on disk from its root and gathers one record per folder, its subdirectories sorted
// into folders and packages by whether they hold an info file. The walk appends a folder's record
// before it goes down into the subfolders, and it does not enter packages. Links and names that
// fit no listing are kept apart in the record, so a caller can report them. The path helpers below
// it form the names the walk stores and find links on a given path.
static bool nameLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Names that differ only in case tie in the first comparison; the plain one then settles
    // "Games" against "games", so the order doesn't hang on how the disk lists them.
    return folded != 0 ? folded < 0 : a < b;
}

static void collect(const QString& root, const QString& path, QSet<QString>& seen,
                    QList<RepoTree::Folder>& out)
{
    const QString here = RepoTree::filePath(root, path);
    // A link back up the tree would otherwise make the walk endless.
    if (seen.contains(QFileInfo(here).canonicalFilePath()))
        return;
    seen.insert(QFileInfo(here).canonicalFilePath());
    RepoTree::Folder folder{path, {}, {}, {}, {}};
    // Links need a pass of their own, since the one below asks for NoSymLinks. System lets in
    // links whose target is missing, which Qt would leave out.
    for (const QFileInfo& entry :
         QDir(here).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink())
            folder.links.append(RepoTree::filePath(here, entry.fileName()));
    for (const QString& name :
         QDir(here).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // A listing is lines: such a name would stand in it as two entries.
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
            name.contains(QChar(0))) {
            folder.unlistable.append(RepoTree::filePath(here, name));
            continue;
        }
        const bool package = QFileInfo::exists(here + QLatin1Char('/') + name + QLatin1Char('/') +
                                               ServerLayout::infoName());
        (package ? folder.packages : folder.folders).append(name);
    }
    // Sorted before the append, because out takes a copy of folder.
    std::sort(folder.folders.begin(), folder.folders.end(), nameLess);
    std::sort(folder.packages.begin(), folder.packages.end(), nameLess);
    out.append(folder);
    for (const QString& name : std::as_const(folder.folders))
        collect(root, path.isEmpty() ? name : path + QLatin1Char('/') + name, seen, out);
}

QList<RepoTree::Folder> RepoTree::folders(const QString& root)
{
    QList<Folder> out;
    QSet<QString> seen;
    collect(root, QString(), seen, out);
    return out;
}

QString RepoTree::filePath(const QString& root, const QString& path)
{
    // cleanPath folds doubled slashes, so root "srv" with path "/a" gives "srv/a", and an empty
    // path gives the root itself.
    return QDir::cleanPath(root + QLatin1Char('/') + path);
}

QString RepoTree::linkOnPath(const QString& base, const QString& relative)
{
    QString path = QDir::cleanPath(base);
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // For base "t" and relative "a/b" this tests "t/a", then "t/a/b".
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return path;
    }
    return QString();
}

QString RepoTree::linkProblem()
{
    return QStringLiteral("a symbolic link: never followed, bundor-repo stays inside its tree");
}

QString RepoTree::unlistableProblem()
{
    return QStringLiteral("its name holds a line feed, a carriage return or a NUL, which no "
                          "listing can hold: left out of the listings (rename it)");
}

QString RepoTree::shownPath(const QString& path)
{
    QString shown = path;
    return shown.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QChar(0), QLatin1String("\\0"));
}
