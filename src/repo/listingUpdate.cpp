// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/listingUpdate.h"

#include "format/listing.h"
#include "format/serverLayout.h"
#include "repo/repoIndexer.h"

#include <QFileInfo>
#include <QSet>

// Works out a listing's new lines in the constructor; the accessors only hand out the result. Each
// old entry is turned into the directory it leads to, kept or dropped by what lies there, and its
// directory is remembered. The tree's folders and packages whose directory was not met are then
// added. Old and new names are compared as directories and not as text, so both sides must form
// their paths in the same way.
QString ListingUpdate::target(const QString& entry) const
{
    const bool isFolder = isFolderEntry(entry);
    // The first character of a folder entry only marks it as a folder.
    const QString name = isFolder ? entry.mid(1) : entry;
    if (name.isEmpty() || entry == QLatin1String("..") || hasDotDotComponent(name))
        return QString();
    // Folder entries append to the path as Bundor forms it; packages are a "/" below.
    return RepoTree::filePath(root, isFolder ? folder.path + name
                                             : folder.path + QLatin1Char('/') + name);
}

ListingUpdate::ListingUpdate(const QString& treeRoot, const RepoTree::Folder& treeFolder,
                             const QList<QByteArray>& lines)
    : root(treeRoot), folder(treeFolder)
{
    QSet<QString> named;
    qsizetype afterFolders = 0;
    for (const QByteArray& line : lines) {
        const QString entry = listingEntry(line);
        const QString dir = target(entry);
        // A null target means the entry names nothing in the tree, so there is nothing to look for
        // and the line stays.
        const bool there =
            dir.isNull() ||
            (isFolderEntry(entry)
                 ? QFileInfo(dir).isDir()
                 : QFileInfo(dir + QLatin1Char('/') + ServerLayout::infoName()).isFile());
        if (!there) {
            // For a package the directory alone is not enough: without its information file the
            // entry is dropped.
            droppedEntries.append(entry);
            continue;
        }
        named.insert(dir);
        updated.append(line);
        if (isFolderEntry(entry))
            afterFolders = updated.size();
    }
    const auto unnamed = [&](const QStringList& names, const QString& below) {
        QStringList out;
        for (const QString& name : names)
            if (!named.contains(RepoTree::filePath(root, below + name)))
                out.append(name);
        return out;
    };
    // The prefixes must give the paths target() gives. In the root a folder has no "/" before its
    // name, while a package has one there too.
    const QString below = folder.path.isEmpty() ? QString() : folder.path + QLatin1Char('/');
    const QStringList folders =
        RepoIndexer::entries(folder.path, unnamed(folder.folders, below), {});
    const QStringList packages = unnamed(folder.packages, folder.path + QLatin1Char('/'));
    // Adding i keeps the new folders in their order: with two lines up to the last folder entry,
    // they go in at 2, 3 and so on.
    for (qsizetype i = 0; i < folders.size(); ++i)
        updated.insert(afterFolders + i, folders.at(i).toUtf8());
    for (const QString& name : packages)
        updated.append(name.toUtf8());
    addedEntries = folders + packages;
}
