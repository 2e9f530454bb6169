// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/treeLinks.h"

#include "repo/repoTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

// Finds the symbolic links of a tree and reports those the log doesn't mention yet. report() takes
// the sorted paths from find() and uses names() to search the lines already logged. It therefore
// has to run after the other checks, or their links would be reported twice.
QStringList TreeLinks::find(const QString& root)
{
    QStringList links;
    // System makes the walk list dangling links too. Without FollowSymlinks it doesn't descend
    // into linked directories.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (walk.fileInfo().isSymLink())
            links.append(RepoTree::filePath(root, QDir(root).relativeFilePath(path)));
    }
    std::sort(links.begin(), links.end());
    return links;
}

// Whether line names path: as its file, or within its message.
static bool names(const QString& line, const QString& path)
{
    for (qsizetype at = line.indexOf(path); at >= 0; at = line.indexOf(path, at + 1)) {
        const qsizetype end = at + path.size();
        // The match must be a whole path: "/t/a" is named by "/t/a: missing" but not by "/t/ab:
        // missing", so the search moves on to the next occurrence.
        if ((at == 0 || line.at(at - 1) == QLatin1Char(' ')) &&
            (end == line.size() || line.at(end) == QLatin1Char(':') ||
             line.at(end) == QLatin1Char(' ')))
            return true;
    }
    return false;
}

void TreeLinks::report(const QString& root, RepoReport& log)
{
    for (const QString& link : find(root)) {
        const QStringList& lines = log.lines();
        if (std::none_of(lines.cbegin(), lines.cend(),
                         [&link](const QString& line) { return names(line, link); }))
            log.add(link, RepoTree::linkProblem());
    }
}
