// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoChecker.h"

#include "format/listing.h"
#include "format/serverLayout.h"
#include "repo/indexCheck.h"
#include "repo/nameCheck.h"
#include "repo/packageChecker.h"
#include "repo/siteCheck.h"
#include "repo/textLines.h"
#include "repo/treeLinks.h"

#include <QFileInfo>
#include <QHash>

// Follows a server's listings from the root down, checks the packages they lead to and compares
// what they name with what is on disk. check() makes one checker per run; its log, its two sets of
// directories and its package count grow along the way. checkFolder() calls itself for subfolders
// and fills both sets, so it must run before reportUnlisted(), which reads them.
// TreeLinks::report() runs even when checkTree() stops early, and the line of success is added
// only when isClean() holds after both.
RepoReport RepoChecker::check(const QString& root)
{
    RepoChecker checker(root);
    checker.checkTree();
    TreeLinks::report(root, checker.log);
    if (checker.log.isClean())
        checker.log.done(QStringLiteral("%1: no problems found in %2 and %3")
                             .arg(root, RepoReport::counted(checker.visited.size(), "folder"),
                                  RepoReport::counted(checker.packagesChecked, "package")));
    return checker.log;
}

void RepoChecker::checkTree()
{
    const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(QString()));
    // Links are tested first because isFile() follows them. A linked listing ends the walk without
    // a message from here; check() still runs TreeLinks::report() afterwards.
    if (QFileInfo(listing).isSymLink())
        return;
    if (!QFileInfo(listing).isFile()) {
        log.add(listing,
                QStringLiteral("missing (bundor-repo index %1 writes the listings)").arg(root));
        return;
    }
    checkFolder(QString());
    const QList<RepoTree::Folder> tree = RepoTree::folders(root);
    reportUnlisted(tree);
    IndexCheck::check(root, tree, log);
    SiteCheck::check(root, log);
}

void RepoChecker::named(const QString& dir)
{
    // The canonical path makes two spellings of one directory compare equal. folderEntry() and
    // packageEntry() call this before their tests of the disk, so a directory whose entry fails
    // them is not reported a second time as unlisted.
    namedDirs.insert(QFileInfo(dir).canonicalFilePath());
}

// Below a folder whose listing was read: a folder that no listing names is
// not shown, nor anything in it.
void RepoChecker::reportUnlisted(const QList<RepoTree::Folder>& tree)
{
    for (const RepoTree::Folder& folder : tree) {
        // Only folders that were visited are looked at, so an unlisted folder gives one message
        // and not another for each thing inside it.
        if (!visited.contains(QFileInfo(RepoTree::filePath(root, folder.path)).canonicalFilePath()))
            continue;
        const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(folder.path));
        const QString below = folder.path.isEmpty() ? QString() : folder.path + QLatin1Char('/');
        // Folders and packages are looked up in the same set, so a directory named as either kind
        // counts as listed.
        const auto report = [&](const QStringList& names, const char* kind) {
            for (const QString& name : names)
                if (!namedDirs.contains(
                        QFileInfo(RepoTree::filePath(root, below + name)).canonicalFilePath()))
                    log.add(listing, QStringLiteral("no listing names the %1 \"%2\", so Bundor "
                                                    "does not show it (bundor-repo index adds it)")
                                         .arg(QLatin1String(kind), below + name));
        };
        report(folder.folders, "folder");
        report(folder.packages, "package");
        for (const QString& path : folder.unlistable)
            log.add(RepoTree::shownPath(path), RepoTree::unlistableProblem());
    }
}

// Entries that lead to the same directory, or a link back up the tree, are
// checked once.
bool RepoChecker::firstVisit(const QString& dir)
{
    // The path is kept before the folder's listing is read, so an entry that leads back to a
    // folder still being checked stops there too. The size of visited is also the number of
    // folders in the final line.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (visited.contains(canonical))
        return false;
    visited.insert(canonical);
    return true;
}

void RepoChecker::checkFolder(const QString& curDir)
{
    if (!firstVisit(RepoTree::filePath(root, curDir)))
        return;
    const QString link = RepoTree::linkOnPath(root, ServerLayout::listingFile(curDir));
    if (!link.isNull()) {
        log.add(link, RepoTree::linkProblem());
        return;
    }
    const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(curDir));
    // The raw lines show bad bytes and trailing blanks, which the entries need not show. The two
    // lists can differ in length, hence the tests of i against raw.size() below.
    const QList<QByteArray> raw = TextLines::read(listing);
    const QStringList entries = readListing(listing);
    // Bundor reads a listing only so far: what stands beyond is never shown.
    if (entries.size() == MaxListingEntries && raw.size() > entries.size())
        log.add(listing, int(entries.size()) + 1,
                QStringLiteral("Bundor shows no entry from here on (at most %1 a listing)")
                    .arg(MaxListingEntries));
    QHash<QString, int> firstLines;
    QStringList folders;
    QStringList packages;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int line = int(i) + 1;
        const QString& entry = entries.at(i);
        if (i < raw.size() && !TextLines::isUtf8(raw.at(i)))
            log.add(listing, line, QStringLiteral("not UTF-8 text"));
        if (i < raw.size() && TextLines::endsWithBlank(raw.at(i)))
            log.add(listing, line, QStringLiteral("trailing blank"));
        if (entry.isEmpty()) {
            log.add(listing, line,
                    QStringLiteral("an empty entry: listed as a package without a name"));
            continue;
        }
        if (firstLines.contains(entry)) {
            log.add(listing, line,
                    QStringLiteral("duplicate entry \"%1\" (first on line %2)")
                        .arg(entry, QString::number(firstLines.value(entry))));
            continue;
        }
        firstLines.insert(entry, line);
        if (entry == QLatin1String("..")) {
            log.add(listing, line, QStringLiteral("the entry \"..\" acts as the back item"));
            continue;
        }
        const bool folder = isFolderEntry(entry);
        const QString name = folder ? entry.mid(1) : entry;
        const QString problem = nameProblem(name);
        if (!problem.isNull())
            log.add(listing, line, problem);
        for (const QString& clash : {cacheClash(name), siteClash(name, curDir.isEmpty())})
            if (!clash.isNull())
                log.add(listing, line, clash);
        const QString signedName = signedClash(name);
        if (!signedName.isNull())
            log.addWarning(listing, line, signedName);
        // The name's problems are in the log by now, but the entry is not followed, as its path
        // could lead out of the tree.
        if (hasDotDotComponent(name))
            continue;
        const QString found = folder ? folderEntry(curDir, listing, line, name)
                                     : packageEntry(curDir, listing, line, name);
        if (!found.isNull())
            (folder ? folders : packages).append(found);
    }
    // The whole listing is gone through before its packages, and these before the subfolders,
    // whose own trees are then walked one after another. Only packages that packageEntry() found
    // are counted.
    PackageChecker packageChecker(log);
    for (const QString& dir : std::as_const(packages))
        packageChecker.check(dir);
    packagesChecked += packages.size();
    for (const QString& path : std::as_const(folders))
        checkFolder(path);
}

QString RepoChecker::folderEntry(const QString& curDir, const QString& listing, int line,
                                 const QString& name)
{
    if (name.isEmpty()) {
        log.add(listing, line, QStringLiteral("a folder entry without a name"));
        return QString();
    }
    // No "/" is added, so below the root the entry must bring its own. In "a" the entry "//b" has
    // the name "/b" and gives "a/b"; the entry "/b" gives "ab" and, if that is missing, the hint
    // below.
    const QString path = curDir + name;
    const QString dir = RepoTree::filePath(root, path);
    named(dir);
    const QString link = RepoTree::linkOnPath(root, path);
    if (!link.isNull()) {
        log.add(listing, line,
                QStringLiteral("folder \"%1\": %2 is ").arg(path, link) + RepoTree::linkProblem());
        return QString();
    }
    if (!QFileInfo(dir).isDir()) {
        // Below the root the entry carries the "/" between parent and name.
        const QString hint = !curDir.isEmpty() && !name.startsWith(QLatin1Char('/'))
                                 ? QStringLiteral(" (below the root, write \"//%1\")").arg(name)
                                 : QString();
        log.add(listing, line, QStringLiteral("folder \"%1\" is missing%2").arg(path, hint));
        return QString();
    }
    if (!QFileInfo(dir + QLatin1Char('/') + ServerLayout::listingName()).isFile()) {
        log.add(listing, line,
                QStringLiteral("folder \"%1\" has no %2").arg(path, ServerLayout::listingName()));
        return QString();
    }
    // Relative to the root, as checkFolder() takes it; packageEntry() returns the directory
    // itself, as PackageChecker::check() needs.
    return path;
}

QString RepoChecker::packageEntry(const QString& curDir, const QString& listing, int line,
                                  const QString& name)
{
    const QString dir = RepoTree::filePath(root, curDir + QLatin1Char('/') + name);
    named(dir);
    // The path goes down to the information file, so one call covers a link at the package
    // directory and one at the file in it.
    const QString link = RepoTree::linkOnPath(
        root, curDir + QLatin1Char('/') + name + QLatin1Char('/') + ServerLayout::infoName());
    // Only the first case that applies is reported, since a missing directory would also lack the
    // file.
    if (!link.isNull())
        log.add(listing, line,
                QStringLiteral("package \"%1\": %2 is ").arg(name, link) + RepoTree::linkProblem());
    else if (!QFileInfo(dir).isDir())
        log.add(listing, line, QStringLiteral("package \"%1\" is missing").arg(name));
    else if (!QFileInfo(dir + QLatin1Char('/') + ServerLayout::infoName()).isFile())
        log.add(listing, line,
                QStringLiteral("package \"%1\" has no %2").arg(name, ServerLayout::infoName()));
    else
        return dir;
    return QString();
}
