// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/folderSigner.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoTree.h"
#include "sign/signedPage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Signs one folder in two passes. read() loads the listing and the packages' pages into memory and
// makes one hash leaf of each; write() builds a Merkle tree of the leaves and saves each page
// together with its proof. A proof depends on the other leaves too, so no page can be written
// before read() has gone through the whole folder, and write() must follow a read() that returned
// true. The root folder, whose path is empty, has no leaf for its listing; rootListing() hands
// that out instead.
static std::optional<QByteArray> readFile(const QString& path, RepoReport& report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report.failed(path + QStringLiteral(": cannot read it"));
        return std::nullopt;
    }
    return file.readAll();
}

bool FolderSigner::writeFile(const QString& path, const QByteArray& data, RepoReport& report)
{
    // A save through a link would write where it leads.
    if (QFileInfo(path).isSymLink()) {
        report.failed(path + QStringLiteral(": cannot write it: ") + RepoTree::linkProblem());
        return false;
    }
    QSaveFile file(path);
    // The data goes to a temporary file that replaces the old one at commit(), so a failed or
    // short write leaves the old file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    report.failed(path + QStringLiteral(": cannot write it: ") + file.errorString());
    return false;
}

std::optional<SumEntry> FolderSigner::entryOf(const QString& root, const QString& path,
                                              const QString& name, RepoReport& report)
{
    const QString file = RepoTree::filePath(root, path);
    // A null hash is the sign that the file could not be read.
    const QString hash = fileSha256(file);
    if (hash.isNull()) {
        report.failed(file + QStringLiteral(": cannot read it"));
        return std::nullopt;
    }
    return SumEntry{hash.toLatin1(), QFileInfo(file).size(), name};
}

FolderSigner::FolderSigner(const QString& treeRoot, const QString& folderPath,
                           const RepoPages::Folder& folderPages)
    : root(treeRoot), path(folderPath), folder(folderPages)
{
}

bool FolderSigner::read(RepoReport& report)
{
    // The root's listing gets neither a leaf nor a signed page of its own; write() makes the same
    // distinction and must keep in step.
    if (!path.isEmpty()) {
        const auto text = readFile(RepoTree::filePath(root, folder.listing), report);
        if (!text)
            return false;
        listing = *text;
        // The listing is hashed with an empty SumFile, and write() has to give toText() the same
        // pair, or the page would not match its leaf.
        leaves.append({ServerLayout::listingName(), SignedPage::contentSha({}, listing)});
    }
    for (const RepoPages::Package& package : folder.packages) {
        Page page{package, SumFile(), QByteArray()};
        for (const QString& file : package.files) {
            // Names are kept relative to the package: with the directory "games/chess", 11
            // characters long, "games/chess/a.bin" is cut after 12 and becomes "a.bin".
            const QString name = ServerLayout::normalPath(file).mid(package.dir.size() + 1);
            if (!SumFile::isListableName(name)) {
                report.warn(RepoTree::filePath(root, file) +
                            QStringLiteral(": left out, a page cannot hold its name (a "
                                           "control character)"));
                // Only this file is left out, with a warning; the package is still signed with its
                // other files.
                continue;
            }
            const auto entry = entryOf(root, file, name, report);
            if (!entry)
                return false;
            page.entries.addEntry(*entry);
        }
        const auto info = readFile(RepoTree::filePath(root, package.info), report);
        if (!info)
            return false;
        page.info = *info;
        // The hash covers the entries and the information text, so the leaf can be made only when
        // both are complete.
        leaves.append({package.name, SignedPage::contentSha(page.entries, page.info)});
        pages.append(page);
    }
    return true;
}

std::optional<SumEntry> FolderSigner::write(RepoReport& report) const
{
    // The leaves stand in the order read() added them: the listing first, if there is one, then
    // the packages.
    const MerkleTree tree(leaves);
    const QString in = path.isEmpty() ? QString() : path + QLatin1Char('/');
    qint64 bytes = 0;
    if (!path.isEmpty()) {
        // Proofs are looked up by leaf name and used without a test, so the name here must be the
        // one read() gave the listing's leaf. The same holds for package names below.
        const QByteArray text =
            SignedPage::toText(*tree.proof(ServerLayout::listingName()), SumFile(), listing);
        // A failure ends the work at once; pages written before it stay in place.
        if (!writeFile(RepoTree::filePath(root, in + ServerLayout::signedListingName()), text,
                       report))
            return std::nullopt;
        bytes += text.size();
    }
    for (const Page& page : pages) {
        const QByteArray text =
            SignedPage::toText(*tree.proof(page.package.name), page.entries, page.info);
        if (!writeFile(RepoTree::filePath(root, page.package.dir + QLatin1Char('/') +
                                                    ServerLayout::signedInfoName()),
                       text, report))
            return std::nullopt;
        bytes += text.size();
    }
    // The listing counts as a page: three packages make 4 pages in a subfolder and 3 in the root.
    report.done(QStringLiteral("signed %1: %2 pages, %3 bytes")
                    .arg(RepoTree::filePath(root, path))
                    .arg(pages.size() + (path.isEmpty() ? 0 : 1))
                    .arg(bytes));
    // The folder's entry has the shape of a file's, with the tree's root hash in place of the file
    // hash and the tree's size in place of the byte count.
    return SumEntry{tree.root().toHex(), tree.size(), ServerLayout::folderKey(path)};
}

QByteArray FolderSigner::rootListing(RepoReport& report) const
{
    // A failed read gives empty bytes, the same as an empty listing; only the report tells them
    // apart.
    return readFile(RepoTree::filePath(root, folder.listing), report).value_or(QByteArray());
}
