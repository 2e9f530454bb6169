// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/folderSigner.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "format/wholeFile.h"
#include "repo/repoTree.h"
#include "sign/infoPackageEntry.h"
#include "sign/signedPage.h"

#include <QFile>
#include <QFileInfo>

// Signs one folder of a repository tree: read gathers the folder's listing and package pages in
// memory and hashes each into a leaf, then write builds a Merkle tree from the leaves and writes
// the signed pages into the repository. write returns the entries that let the root vouch for the
// folder: a hash per page when listed, else the Merkle root for its packages. read has to succeed
// first, and run once only, since it appends to the leaves and pages that write uses. Failures go
// to the report and end the step.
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
    QString error;
    if (WholeFile::write(path, data, error))
        return true;
    report.failed(path + QStringLiteral(": cannot write it: ") + error);
    return false;
}

std::optional<SumEntry> FolderSigner::entryOf(const QString& root, const QString& path,
                                              const QString& name, RepoReport& report)
{
    const QString file = RepoTree::filePath(root, path);
    const QString hash = fileSha256(file);
    // A null hash is how fileSha256 tells of a file it could not read.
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

static QString fileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Each screenshot proves itself to the node its page holds.
MerkleTree FolderSigner::screenshotTree(const QList<Screenshot>& screenshots)
{
    QList<MerkleTree::Leaf> leaves;
    // Leaves are named by file name alone, the same name writeScreenshots asks a proof for.
    for (const Screenshot& screenshot : screenshots)
        leaves.append({fileName(screenshot.path), SignedPage::contentSha({}, screenshot.data)});
    return MerkleTree(leaves);
}

// Sorts a package's files three ways: screenshots are kept with their bytes, the package file
// named by the info is checked against it, and the rest become entries of the page. A name the
// page cannot hold is only warned of; an unreadable file or a mismatch fails the folder.
bool FolderSigner::readFiles(Page& page, RepoReport& report) const
{
    const RepoPages::Package& package = page.package;
    const QString screensDir = package.dir + QLatin1Char('/') + ServerLayout::screenshotsName();
    const std::optional<SumEntry> own = InfoPackageEntry::of(page.info);
    for (const QString& file : package.files) {
        const QString normal = ServerLayout::normalPath(file);
        // Drops the package's folder and its slash: games/x/f.zip in games/x gives f.zip.
        const QString name = normal.mid(package.dir.size() + 1);
        if (!SumFile::isListableName(name) || name == ServerLayout::screenshotsName()) {
            report.warn(RepoTree::filePath(root, file) +
                        QStringLiteral(": left out, a page cannot hold its name (a "
                                       "control character, or the screenshots' own)"));
            continue;
        }
        // Only files directly in the screenshots' folder match; one a folder deeper becomes an
        // ordinary entry.
        if (normal.left(normal.lastIndexOf(QLatin1Char('/'))) == screensDir) {
            const auto bytes = readFile(RepoTree::filePath(root, file), report);
            if (!bytes)
                return false;
            page.screenshots.append({file, *bytes});
            continue;
        }
        const auto entry = entryOf(root, file, name, report);
        if (!entry)
            return false;
        // The i.nfo's own lines tie the package file to the root already.
        if (own && own->name == name) {
            // A package file that agrees gets no entry of its own. Both hash and size have to
            // match, so an info left behind by a changed package stops the signing here.
            if (own->sha256 == entry->sha256 && own->size == entry->size)
                continue;
            report.failed(RepoTree::filePath(root, package.info) +
                          QStringLiteral(": its sha256 or bytes is not its package file's "
                                         "(add-hashes writes them anew)"));
            return false;
        }
        page.entries.addEntry(*entry);
    }
    if (!page.screenshots.isEmpty()) {
        // However many screenshots there are, the page holds one entry for them: their tree's root
        // under the folder's name.
        const MerkleTree screens = screenshotTree(page.screenshots);
        page.entries.addEntry(
            {screens.root().toHex(), screens.size(), ServerLayout::screenshotsName()});
    }
    return true;
}

bool FolderSigner::read(RepoReport& report)
{
    // The top folder has an empty path and gets no listing leaf; rootListing reads its listing
    // instead.
    if (!path.isEmpty()) {
        const auto text = readFile(RepoTree::filePath(root, folder.listing), report);
        if (!text)
            return false;
        listing = *text;
        leaves.append({ServerLayout::listingName(), SignedPage::contentSha({}, listing)});
    }
    for (const RepoPages::Package& package : folder.packages) {
        const auto info = readFile(RepoTree::filePath(root, package.info), report);
        if (!info)
            return false;
        Page page{package, SumFile(), *info, {}};
        if (!readFiles(page, report))
            return false;
        // The leaf covers the entries too, so it is hashed after readFiles has filled them.
        leaves.append({package.name, SignedPage::contentSha(page.entries, page.info)});
        pages.append(page);
    }
    return true;
}

bool FolderSigner::writeScreenshots(const Page& page, RepoReport& report, qint64& bytes) const
{
    // Built anew from the same screenshots readFiles used, so its root is the one the page holds
    // and each name below has its proof.
    const MerkleTree tree = screenshotTree(page.screenshots);
    for (const Screenshot& screenshot : page.screenshots) {
        const QByteArray text =
            SignedPage::toText(*tree.proof(fileName(screenshot.path)), SumFile(), screenshot.data);
        if (!writeFile(RepoTree::filePath(root, ServerLayout::signedScreenshot(screenshot.path)),
                       text, report))
            return false;
        bytes += text.size();
    }
    return true;
}

qsizetype FolderSigner::pageCount(const QString& folderPath, const RepoPages::Folder& folderPages)
{
    // Has to agree with the pages write reports: the packages, and the listing except in the top
    // folder.
    return folderPages.packages.size() + (folderPath.isEmpty() ? 0 : 1);
}

// A failure part way returns nothing, but the pages written before it stay in the tree.
std::optional<QList<SumEntry>> FolderSigner::write(bool listed, RepoReport& report) const
{
    const MerkleTree tree(leaves);
    // A listed folder's pages have their hashes in the root and carry no proof.
    const auto proofOf = [&tree, listed](const QString& leaf) {
        // The proof is dereferenced unchecked: the names asked for are those read gave the leaves.
        return listed ? MerkleTree::Proof() : *tree.proof(leaf);
    };
    QList<SumEntry> entries;
    const auto add = [&entries](const QString& plain, const SumFile& pageEntries,
                                const QByteArray& body) {
        // The entry hashes the content without a proof, and stands under the plain file's path,
        // not the signed one's.
        const QByteArray content = SignedPage::content(pageEntries, body);
        entries.append(
            {Sha256::of({content}).toHex(), content.size(), ServerLayout::normalPath(plain)});
    };
    const QString in = path.isEmpty() ? QString() : path + QLatin1Char('/');
    qint64 bytes = 0;
    if (!path.isEmpty()) {
        // The listing's hash is in the root even beside a node: a change of
        // one of its packages leaves the listing kept on the phone good.
        const QByteArray text = SignedPage::toText(MerkleTree::Proof(), SumFile(), listing);
        if (!writeFile(RepoTree::filePath(root, in + ServerLayout::signedListingName()), text,
                       report))
            return std::nullopt;
        bytes += text.size();
        add(folder.listing, SumFile(), listing);
    }
    for (const Page& page : pages) {
        const QByteArray text =
            SignedPage::toText(proofOf(page.package.name), page.entries, page.info);
        if (!writeFile(RepoTree::filePath(root, page.package.dir + QLatin1Char('/') +
                                                    ServerLayout::signedInfoName()),
                       text, report) ||
            !writeScreenshots(page, report, bytes))
            return std::nullopt;
        bytes += text.size();
        if (listed)
            add(page.package.info, page.entries, page.info);
    }
    // Screenshots add to the bytes but not to the pages.
    report.done(QStringLiteral("signed %1: %2 pages, %3 bytes")
                    .arg(RepoTree::filePath(root, path))
                    .arg(pages.size() + (path.isEmpty() ? 0 : 1))
                    .arg(bytes));
    // A folder with a path and 3 packages returns 4 entries when listed, the listing and each
    // page, but 2 when not, the listing and the tree's root. The top folder, not listed, returns
    // the root alone.
    if (!listed)
        entries.append({tree.root().toHex(), tree.size(), ServerLayout::folderKey(path)});
    return entries;
}

QByteArray FolderSigner::rootListing(RepoReport& report) const
{
    // An unreadable listing is reported and comes back as empty bytes, just like an empty file, so
    // only the report tells the two apart.
    return readFile(RepoTree::filePath(root, folder.listing), report).value_or(QByteArray());
}
