// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoVerifier.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoPages.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "sign/publicKey.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"
#include "sign/signedTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

static QByteArray readUpTo(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.read(size);
    return data.isNull() ? QByteArray("") : data;
}

// The root's table when its signature and header hold; its listing into listing.
static std::optional<SumFile> signedTable(const QString& root, const PublicKey& key,
                                          QByteArray& listing, RepoReport& log)
{
    const QString rootPath = RepoTree::filePath(root, ServerLayout::rootFile());
    const SignedRoot signedRoot = SignedRoot::split(readUpTo(rootPath, SignedRoot::MaxBytes + 1));
    const Signature signature = Signature::parse(signedRoot.signature());
    if (!signedRoot.isValid())
        log.add(rootPath, QStringLiteral("is no signed root (a signature, a table, the listing)"));
    else if (!signature.isValid())
        log.add(rootPath, signature.errorString());
    else if (signature.keyId() != key.keyId())
        log.add(rootPath, QStringLiteral("signed by key %1, not by %2")
                              .arg(signature.keyIdText(), key.keyIdText()));
    else if (!signature.verify(key, signedRoot.signedText()))
        log.add(rootPath, QStringLiteral("does not verify with key %1").arg(key.keyIdText()));
    if (!log.isClean())
        return std::nullopt;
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
    listing = SignedRoot::listingOf(signedRoot.signedText());
    return table;
}

namespace {
// The checks of one tree, file by file.
class TreeCheck {
public:
    TreeCheck(const QString& treeRoot, const SumFile& table, RepoReport& report)
        : root(treeRoot), tree(table), log(report)
    {
    }

    // Checks the signed page of the plain file at path; the bytes it adds.
    qint64 page(const QString& path)
    {
        const QString plain = RepoTree::filePath(root, path);
        const QString signedFile =
            RepoTree::filePath(root, ServerLayout::pagePlace(path)->signedFile);
        const SignedTree::Opened opened = tree.open(path, readUpTo(signedFile, SumFile::MaxBytes));
        if (!opened.error.isNull())
            log.add(signedFile, opened.error);
        else if (opened.body != readUpTo(plain, SumFile::MaxBytes))
            log.add(
                signedFile,
                QStringLiteral("carries another file than %1").arg(QFileInfo(plain).fileName()));
        return QFileInfo(signedFile).size() - QFileInfo(plain).size();
    }

    void file(const QString& path)
    {
        const QString file = RepoTree::filePath(root, path);
        const SignedTree::Expected expected = tree.expected(path);
        const qint64 size = QFileInfo(file).size();
        if (!expected.entry)
            log.add(file, expected.error);
        else if (size != expected.entry->size)
            log.add(
                file,
                QStringLiteral("%1 bytes, its page says %2").arg(size).arg(expected.entry->size));
        else if (!hashMatches(file, QString::fromLatin1(expected.entry->sha256)))
            log.add(file, QStringLiteral("its SHA-256 does not match its page"));
    }

private:
    QString root;
    SignedTree tree;
    RepoReport& log;
};
} // namespace

RepoReport RepoVerifier::verify(const QString& root, const PublicKey& key, bool verbose)
{
    RepoReport log;
    QByteArray rootListing;
    const std::optional<SumFile> table = signedTable(root, key, rootListing, log);
    if (!table)
        return log;
    const RepoPages pages(RepoWalk::files(root));
    TreeCheck check(root, *table, log);
    const QString plainRoot = RepoTree::filePath(root, ServerLayout::listingFile(QString()));
    if (rootListing != readUpTo(plainRoot, SumFile::MaxBytes))
        log.add(RepoTree::filePath(root, ServerLayout::rootFile()),
                QStringLiteral("carries another root listing than E2.list"));
    for (auto folder = pages.folders().cbegin(); folder != pages.folders().cend(); ++folder) {
        qint64 overhead = folder.key().isEmpty() ? 0 : check.page(folder->listing);
        for (const RepoPages::Package& package : folder->packages) {
            overhead += check.page(package.info);
            for (const QString& file : package.files)
                check.file(file);
        }
        if (verbose)
            log.done(QStringLiteral("%1: %2 bytes of signing overhead")
                         .arg(RepoTree::filePath(root, folder.key()))
                         .arg(overhead));
    }
    for (const QString& path : pages.indexes())
        check.file(path);
    return log;
}
