// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoIndexer.h"

#include "format/gzipFile.h"
#include "format/indexDiff.h"
#include "format/serverLayout.h"
#include "format/wholeFile.h"
#include "repo/listingUpdate.h"
#include "repo/packageIndex.h"
#include "repo/repoTree.h"
#include "repo/textLines.h"

#include <QFile>
#include <QFileInfo>

// Brings the files derived from a tree up to date: a listing for each folder, then the package
// index, its packed copy and the diff from the index before. index() takes the folders from a
// single RepoTree::folders() call and uses them for both the listings and the package index. A
// folder goes to updateListing() when its listing exists and force is off; otherwise its listing
// is written from entries(). The old index is read before PackageIndex::write() replaces it, since
// writeDiff() compares the two. Failures collect in the one RepoReport passed around, and the run
// goes on to the next file.
QStringList RepoIndexer::entries(const QString& path, const QStringList& folders,
                                 const QStringList& packages)
{
    // Folders "games" with packages "chess" give "/games", "chess" at the root and "//games",
    // "chess" below it. Both lists keep the order they came in, so the sorting must be done
    // before.
    const QString prefix = path.isEmpty() ? QStringLiteral("/") : QStringLiteral("//");
    QStringList lines;
    for (const QString& name : folders)
        lines.append(prefix + name);
    return lines + packages;
}

// Writes lines as the listing file at path; false, reported, when it cannot.
static bool writeListing(const QString& path, const QList<QByteArray>& lines, RepoReport& report)
{
    // The last line ends in a line feed too. No lines give an empty text, which is still handed on
    // to be written.
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    QString error;
    if (WholeFile::write(path, text, error))
        return true;
    report.failed(QStringLiteral("could not write ") + path + QStringLiteral(": ") + error);
    return false;
}

static void updateListing(const QString& root, const RepoTree::Folder& folder,
                          const QString& listing, RepoReport& report)
{
    // Read as empty, a listing that cannot be read would lose its hand order.
    QFile file(listing);
    // The open only tests that the file can be read; TextLines::read() takes the path and reads it
    // for itself.
    if (!file.open(QIODevice::ReadOnly)) {
        report.failed(QStringLiteral("could not read ") + listing + QStringLiteral(": ") +
                      file.errorString());
        return;
    }
    const ListingUpdate update(root, folder, TextLines::read(listing));
    if (!update.changes()) {
        report.done(QStringLiteral("kept ") + listing +
                    QStringLiteral(": up to date (--force writes it anew, sorted)"));
        return;
    }
    if (!writeListing(listing, update.lines(), report))
        return;
    // Ends up as, say, "added chess, go; dropped tetris", or just the one part when the other list
    // is empty.
    QStringList parts;
    if (!update.added().isEmpty())
        parts.append(QStringLiteral("added ") + update.added().join(QStringLiteral(", ")));
    if (!update.dropped().isEmpty())
        parts.append(QStringLiteral("dropped ") + update.dropped().join(QStringLiteral(", ")));
    report.done(QStringLiteral("updated ") + listing + QStringLiteral(": ") +
                parts.join(QStringLiteral("; ")));
}

RepoReport RepoIndexer::index(const QString& root, bool force)
{
    RepoReport report;
    const QList<RepoTree::Folder> folders = RepoTree::folders(root);
    for (const RepoTree::Folder& folder : folders) {
        // Warnings leave the exit status alone: an entry that is left out does not fail the
        // command, a file that cannot be written does.
        for (const QString& link : folder.links)
            report.warn(link + QStringLiteral(": left out, ") + RepoTree::linkProblem());
        for (const QString& name : folder.unlistable)
            report.warn(RepoTree::shownPath(name) + QStringLiteral(": ") +
                        RepoTree::unlistableProblem());
        const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(folder.path));
        // Tested before exists(), which follows a link: updateListing() would otherwise read the
        // listing through it. Only this folder is given up.
        if (QFileInfo(listing).isSymLink()) {
            report.failed(QStringLiteral("could not write ") + listing + QStringLiteral(": ") +
                          RepoTree::linkProblem());
            continue;
        }
        if (!force && QFileInfo::exists(listing)) {
            updateListing(root, folder, listing, report);
            continue;
        }
        QList<QByteArray> lines;
        for (const QString& line : entries(folder.path, folder.folders, folder.packages))
            lines.append(line.toUtf8());
        if (writeListing(listing, lines, report))
            report.done(QStringLiteral("wrote ") + listing + QStringLiteral(": ") +
                        RepoReport::counted(folder.folders.size(), "folder") +
                        QStringLiteral(", ") +
                        RepoReport::counted(folder.packages.size(), "package"));
    }
    // Derived from the tree alone, like a listing nobody edits: always written anew.
    const QString index = RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::indexName());
    // Must come before the write below, after which the old bytes are gone.
    const std::optional<QByteArray> before = readIndex(index);
    // A null error means that no link is in the way. Otherwise the write is skipped and the link
    // problem is what the failure line says.
    QString error = QFileInfo(index).isSymLink() ? RepoTree::linkProblem() : QString();
    if (const std::optional<qsizetype> packages =
            error.isNull() ? PackageIndex::write(index, root, folders, error) : std::nullopt)
        report.done(QStringLiteral("wrote ") + index + QStringLiteral(": ") +
                    RepoReport::counted(*packages, "package"));
    else
        report.failed(QStringLiteral("could not write ") + index + QStringLiteral(": ") + error);
    // This and writeDiff() read the index back from disk, so they have to follow
    // PackageIndex::write().
    writePacked(index, RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::packedIndexName()),
                report);
    writeDiff(before, index,
              RepoTree::filePath(root, QLatin1Char('/') + ServerLayout::indexDiffName()), report);
    return report;
}

// At most IndexDiff::MaxBytes are read. An index file with no bytes still gives a value, which
// differs from having no index.
std::optional<QByteArray> RepoIndexer::readIndex(const QString& index)
{
    QFile file(index);
    if (QFileInfo(index).isSymLink() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(IndexDiff::MaxBytes);
}

void RepoIndexer::writeDiff(const std::optional<QByteArray>& before, const QString& index,
                            const QString& diff, RepoReport& report)
{
    const std::optional<QByteArray> now = readIndex(index);
    // The same index again: the diff that led to it still does.
    if (before && now && *before == *now && QFileInfo::exists(diff))
        return;
    // An empty text stands for "no diff": one of the two indexes is absent, or make() returned
    // nothing. A diff left from an earlier run is then removed, as it would not lead to the index
    // that is there now.
    const QByteArray text = before && now ? IndexDiff::make(*before, *now) : QByteArray();
    if (text.isEmpty()) {
        QFile::remove(diff);
        return;
    }
    // Set beforehand for the link case, where the short circuit keeps WholeFile::write() from
    // running and setting a reason of its own.
    QString error = RepoTree::linkProblem();
    if (QFileInfo(diff).isSymLink() || !WholeFile::write(diff, text, error)) {
        report.failed(QStringLiteral("could not write ") + diff + QStringLiteral(": ") + error);
        return;
    }
    report.done(QStringLiteral("wrote ") + diff + QStringLiteral(": ") +
                RepoReport::counted(text.size(), "byte"));
}

void RepoIndexer::writePacked(const QString& index, const QString& packed, RepoReport& report)
{
    QFile plain(index);
    const QByteArray data =
        plain.open(QIODevice::ReadOnly) ? GzipFile::pack(plain.readAll()) : QByteArray();
    // Set beforehand because empty data skips WholeFile::write(), which would otherwise supply the
    // reason.
    QString error = QStringLiteral("cannot read ") + index;
    if (data.isEmpty() || !WholeFile::write(packed, data, error)) {
        report.failed(QStringLiteral("could not write ") + packed + QStringLiteral(": ") + error);
        return;
    }
    report.done(QStringLiteral("wrote ") + packed + QStringLiteral(": ") +
                RepoReport::counted(data.size(), "byte"));
}
