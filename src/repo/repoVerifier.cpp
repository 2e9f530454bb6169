// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoVerifier.h"

#include "format/serverLayout.h"
#include "repo/repoPages.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "repo/treeCheck.h"
#include "repo/treeLinks.h"
#include "sign/publicKey.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"

#include <QDateTime>
#include <QFileInfo>

// The root's table when its signature and header hold; its listing into listing.
static std::optional<SumFile> signedTable(const QString& root, const PublicKey& key,
                                          QByteArray& listing, RepoReport& log)
{
    const QString rootPath = RepoTree::filePath(root, ServerLayout::rootFile());
    if (QFileInfo(rootPath).isSymLink()) {
        log.add(rootPath, RepoTree::linkProblem());
        return std::nullopt;
    }
    // One byte beyond the limit is asked for, so that a file over MaxBytes does not look like one
    // that just fits.
    const SignedRoot signedRoot =
        SignedRoot::split(TreeCheck::readUpTo(rootPath, SignedRoot::MaxBytes + 1));
    const Signature signature = Signature::parse(signedRoot.signature());
    // The tests run from form to key to signature and stop at the first that fails, so one cause
    // is reported. Comparing key ids before verifying lets a root signed by another key be named
    // as such.
    if (!signedRoot.isValid())
        log.add(rootPath, QStringLiteral("is no signed root (a signature, a table, the listing)"));
    else if (!signature.isValid())
        log.add(rootPath, signature.errorString());
    else if (signature.keyId() != key.keyId())
        log.add(rootPath, QStringLiteral("signed by key %1, not by %2")
                              .arg(signature.keyIdText(), key.keyIdText()));
    else if (!signature.verify(key, signedRoot.signedText()))
        log.add(rootPath, QStringLiteral("does not verify with key %1").arg(key.keyIdText()));
    // verify hands in a fresh log, so a log that isn't clean here means one of the tests above
    // failed.
    if (!log.isClean())
        return std::nullopt;
    // The table is parsed only after the signature over it has verified, so the header and its
    // expiry date are read from signed text. The header must be found before its date is compared,
    // hence the order of the tests below.
    const SumFile table = SumFile::parse(SignedRoot::tableOf(signedRoot.signedText()));
    if (!table.isValid())
        log.add(rootPath, table.errorString());
    else if (!table.header())
        log.add(rootPath, QStringLiteral("has no header (repository, serial, expires)"));
    else if (table.header()->expires < QDateTime::currentDateTimeUtc())
        log.add(rootPath,
                QStringLiteral("expired on %1").arg(table.header()->expires.toString(Qt::ISODate)));
    if (!log.isClean())
        return std::nullopt;
    // Set only on success; on the earlier returns the caller's listing stays as it was.
    listing = SignedRoot::listingOf(signedRoot.signedText());
    return table;
}

RepoReport RepoVerifier::verify(const QString& root, const PublicKey& key, bool verbose)
{
    RepoReport log;
    QByteArray rootListing;
    const std::optional<SumFile> table = signedTable(root, key, rootListing, log);
    // Without a table that holds there is nothing to check the other files against, so the report
    // ends with the root's problem.
    if (!table)
        return log;
    const RepoPages pages(RepoWalk::files(root));
    TreeCheck check(root, *table, log);
    const QString plainRoot = RepoTree::filePath(root, ServerLayout::listingFile(QString()));
    // The root's listing exists twice, inside the signed root and as a plain file; the two must
    // agree byte for byte.
    if (rootListing != TreeCheck::readUpTo(plainRoot, SumFile::MaxBytes))
        log.add(RepoTree::filePath(root, ServerLayout::rootFile()),
                QStringLiteral("carries another root listing than E2.list"));
    for (auto folder = pages.folders().cbegin(); folder != pages.folders().cend(); ++folder) {
        // The empty key is the root folder. Its listing is carried by the signed root and was
        // compared above, so it has no page to check and starts at 0 bytes; other folders start
        // with what their listing's page adds.
        qint64 overhead = folder.key().isEmpty() ? 0 : check.page(folder->listing);
        for (const RepoPages::Package& package : folder->packages) {
            overhead += check.page(package.info);
            for (const QString& file : package.files)
                overhead += check.file(file);
        }
        if (verbose)
            log.done(QStringLiteral("%1: %2 bytes of signing overhead")
                         .arg(RepoTree::filePath(root, folder.key()))
                         .arg(overhead));
    }
    // The index files belong to no folder, so they are checked here and count towards no folder's
    // overhead.
    for (const QString& path : pages.indexes())
        check.file(path);
    TreeLinks::report(root, log);
    return log;
}
