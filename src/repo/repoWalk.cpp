// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoWalk.h"

#include "format/listing.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "repo/repoTree.h"
#include "repo/textLines.h"

#include <QDir>
#include <QFileInfo>

// Collects the paths a client would ask for by following the listings from the root, not by
// scanning the directories. Each folder's listing leads to its packages and subfolders, and a
// package's info file leads to its package file and screenshots. Paths join the result only
// through one test, which drops those that pass a link or are no plain file. The links met on the
// way and the folders already visited are shared by the whole walk.
QStringList RepoWalk::files(const QString& root, QStringList* links)
{
    RepoWalk walk(root);
    walk.walkFolder(QString());
    walk.addIfFile(QLatin1Char('/') + ServerLayout::indexName());
    walk.addIfFile(QLatin1Char('/') + ServerLayout::packedIndexName());
    walk.addIfFile(QLatin1Char('/') + ServerLayout::indexDiffName());
    if (links)
        *links = walk.links;
    return walk.found;
}

bool RepoWalk::linkFree(const QString& path)
{
    const QString link = RepoTree::linkOnPath(root, path);
    // Many paths can pass the same link; it is noted once.
    if (!link.isNull() && !links.contains(link))
        links.append(link);
    // linkOnPath returns a null string when it finds no link, which is what this tests for.
    return link.isNull();
}

void RepoWalk::addIfFile(const QString& path)
{
    if (linkFree(path) && QFileInfo(RepoTree::filePath(root, path)).isFile())
        found.append(path);
}

void RepoWalk::walkFolder(const QString& curDir)
{
    // A link back up the tree would otherwise make the walk endless.
    const QString canonical = QFileInfo(RepoTree::filePath(root, curDir)).canonicalFilePath();
    // The link test comes first so that the link is noted even where the folder was visited
    // already. An empty canonical path means the folder does not exist, as when a listing names
    // one that is gone.
    if (!linkFree(curDir) || canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.append(canonical);
    const QString listing = ServerLayout::listingFile(curDir);
    addIfFile(listing);
    QStringList folders;
    for (const QString& entry : readListing(RepoTree::filePath(root, listing))) {
        const bool folder = isFolderEntry(entry);
        const QString name = folder ? entry.mid(1) : entry;
        // Blank entries, a folder mark with no name and anything leading upwards are passed over,
        // so the walk only goes down.
        if (entry.isEmpty() || entry == QLatin1String("..") || name.isEmpty() ||
            hasDotDotComponent(name))
            continue;
        if (folder)
            folders.append(curDir + name);
        else
            walkPackage(ServerLayout::packageDir(curDir, name));
    }
    // Subfolders wait until the listing is done, so a folder's own packages stand before anything
    // below it in the result.
    for (const QString& path : std::as_const(folders))
        walkFolder(path);
}

void RepoWalk::walkPackage(const QString& packageDir)
{
    const QString infoFile = ServerLayout::infoFile(packageDir);
    addIfFile(infoFile);
    PackageInfo info{QString()};
    for (const QByteArray& line : TextLines::read(RepoTree::filePath(root, infoFile)))
        info.addLine(QString::fromUtf8(line.constData()));
    const QString file = info.packageFile();
    if (!file.isEmpty() && !hasDotDotComponent(file))
        addIfFile(packageDir + file);
    // The screenshots that are there, not every number a count may claim.
    if (!linkFree(packageDir + ServerLayout::screenshotsName()))
        return;
    const QString shots = RepoTree::filePath(root, packageDir + ServerLayout::screenshotsName());
    for (const QString& name : QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        bool number = false;
        const int k = name.chopped(4).toInt(&number);
        // With a count of 3, only 0 to 2 pass. The path comparison then drops other spellings of a
        // number: "3.png" and "03.png" both read as 3, but only one can equal the path formed for
        // 3.
        if (number && k >= 0 && k < info.screenshotCount() &&
            ServerLayout::screenshotFile(packageDir, k) ==
                packageDir + ServerLayout::screenshotsName() + QLatin1Char('/') + name)
            addIfFile(ServerLayout::screenshotFile(packageDir, k));
    }
}
