// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoSigner.h"

#include "format/serverLayout.h"
#include "repo/folderSigner.h"
#include "repo/repoPages.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "repo/treeLinks.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <algorithm>

// Signs a tree by letting FolderSigner write each folder's sums and gathering the entries it
// returns into one table, which is signed together with the root listing. sign() turns down a tree
// with symbolic links before it writes anything, and returns at the first folder or index file
// that fails. The root file is therefore written only after everything its table lists. Its serial
// depends on the root file already in place, which readRoot() has to read before writeSignedRoot()
// replaces it.
std::pair<SumFile, QByteArray> RepoSigner::readRoot(const QString& rootPath)
{
    QFile file(rootPath);
    const SignedRoot old = SignedRoot::split(
        file.open(QIODevice::ReadOnly) ? file.read(SignedRoot::MaxBytes) : QByteArray());
    // The text "x\n" is no sum table, so parsing it yields the invalid SumFile that callers such
    // as nextSerial() test for.
    if (!old.isValid())
        return {SumFile::parse("x\n"), QByteArray()};
    return {SumFile::parse(SignedRoot::tableOf(old.signedText())),
            SignedRoot::listingOf(old.signedText())};
}

qint64 RepoSigner::nextSerial(const QString& rootPath, qint64 now)
{
    const SumFile old = readRoot(rootPath).first;
    // With an old serial of 1000, a clock at 900 gives 1001 and a clock at 2000 gives 2000. Two
    // signings within one second still get rising serials.
    return old.isValid() && old.header() ? std::max(now, old.header()->serial + 1) : now;
}

// The folders whose pages the root lists one by one: the smallest first,
// while the root stays small.
static QSet<QString> listedFolders(const RepoPages& tree)
{
    QList<std::pair<qsizetype, QString>> sizes;
    for (auto folder = tree.folders().cbegin(); folder != tree.folders().cend(); ++folder)
        sizes.append({FolderSigner::pageCount(folder.key(), folder.value()), folder.key()});
    // Pairs sort by count and then by path, so folders of equal size are always picked in the same
    // order.
    std::sort(sizes.begin(), sizes.end());
    QSet<QString> listed;
    qsizetype pages = 0;
    for (const auto& [count, path] : std::as_const(sizes)) {
        // Stopping here is enough, as every later folder has at least as many pages. Were the
        // limits 10 a folder and 25 in all, folders of 3, 9, 10 and 12 pages would have the first
        // three listed, 22 pages together, and the fourth would end the loop.
        if (count > FolderSigner::MaxListedPages || pages + count > FolderSigner::MaxRootPages)
            break;
        pages += count;
        listed.insert(path);
    }
    return listed;
}

RepoReport RepoSigner::sign(const QString& root, const SecretKey& key, const Options& options)
{
    RepoReport report;
    // Listed or not: a web server may follow any of them.
    const QStringList links = TreeLinks::find(root);
    for (const QString& link : links)
        report.failed(link + QStringLiteral(": ") + RepoTree::linkProblem());
    // Checked after the loop, so that one run names every link found.
    if (!links.isEmpty()) {
        report.failed(QStringLiteral("bundor-repo: not signing a tree with symbolic links"));
        return report;
    }
    const RepoPages tree(RepoWalk::files(root));
    const QString rootPath = RepoTree::filePath(root, ServerLayout::rootFile());
    // One moment serves the serial, the expiry and the timestamp in the signature's comment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SumFile table;
    table.setHeader({options.repository, nextSerial(rootPath, now.toSecsSinceEpoch()),
                     now.addDays(options.days), options.mirrors, options.nextKeys});
    QByteArray rootListing;
    const QSet<QString> listed = listedFolders(tree);
    // The map is sorted by path, so the table gets its entries in the same order for the same
    // tree, the root folder "" first.
    for (auto folder = tree.folders().cbegin(); folder != tree.folders().cend(); ++folder) {
        FolderSigner signer(root, folder.key(), folder.value());
        if (!signer.read(report))
            return report;
        // The flag tells the signer whether this folder's pages are among those the root lists one
        // by one.
        const std::optional<QList<SumEntry>> entries =
            signer.write(listed.contains(folder.key()), report);
        if (!entries)
            return report;
        for (const SumEntry& entry : *entries)
            table.addEntry(entry);
        // Only the root folder's listing goes into the signed part; without a root folder it stays
        // empty.
        if (folder.key().isEmpty())
            rootListing = signer.rootListing(report);
    }
    // The index files belong to no folder in RepoPages, so they get their entries in the table
    // here.
    for (const QString& path : tree.indexes()) {
        const auto index =
            FolderSigner::entryOf(root, path, ServerLayout::normalPath(path), report);
        if (!index)
            return report;
        table.addEntry(*index);
    }
    if (writeSignedRoot(root, key, table, rootListing, now, report))
        report.done(QStringLiteral("wrote %1: %2 folders, signed by key %3")
                        .arg(rootPath)
                        .arg(tree.folders().size())
                        .arg(key.publicKey().keyIdText()));
    return report;
}

bool RepoSigner::writeSignedRoot(const QString& root, const SecretKey& key, const SumFile& table,
                                 const QByteArray& listing, const QDateTime& now,
                                 RepoReport& report)
{
    // Formed once and used twice: the signature is made over exactly the bytes that are joined to
    // it in the file.
    const QByteArray signedPart = SignedRoot::signedPart(table.toText(), listing);
    const QByteArray comment = "timestamp:" + QByteArray::number(now.toSecsSinceEpoch()) +
                               "\tfile:" + ServerLayout::rootName().toUtf8() + "\thashed";
    // The key beside the root, for the web page to link and users to fetch.
    return FolderSigner::writeFile(
               RepoTree::filePath(root, ServerLayout::rootFile()),
               SignedRoot::join(Signature::create(key, signedPart, comment).toText(), signedPart),
               report) &&
           FolderSigner::writeFile(RepoTree::filePath(root, ServerLayout::publicKeyName()),
                                   key.publicKey().toText(), report);
}
