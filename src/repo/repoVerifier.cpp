// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoVerifier.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "sign/publicKey.h"
#include "sign/signature.h"
#include "sign/sumChain.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Checks a signed tree from the top down: the root's signature, then its header, then each file
// the walk finds against the sum that lists it. signedRoot stops at the first stage that fails,
// since nothing below can be judged without it, while verify goes through all files and reports
// each mismatch. This reader returns null for a link or a file that cannot be opened, and an empty
// but non-null array for an empty file, so callers can tell the two apart.
static QByteArray readUpTo(const QString& path, qint64 size)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.read(size);
    return data.isNull() ? QByteArray("") : data;
}

// The root's sum when its signature and header hold.
static std::optional<SumFile> signedRoot(const QString& root, const PublicKey& key, RepoReport& log)
{
    const QString sumPath = RepoTree::filePath(root, ServerLayout::sumFile(QString()));
    const QString sigPath = RepoTree::filePath(root, ServerLayout::signatureFile());
    for (const QString& path : {sumPath, sigPath})
        if (QFileInfo(path).isSymLink())
            log.add(path, RepoTree::linkProblem());
    // Each stage ends on the report being clean, so log must come in without any problems in it.
    if (!log.isClean())
        return std::nullopt;
    const Signature signature = Signature::read(sigPath);
    // One byte over the limit bounds the read, yet keeps a file that is too long from looking like
    // one that just fits.
    const QByteArray text = readUpTo(sumPath, SumFile::MaxBytes + 1);
    if (!signature.isValid())
        log.add(sigPath, signature.errorString());
    else if (signature.keyId() != key.keyId())
        log.add(sigPath, QStringLiteral("signed by key %1, not by %2")
                             .arg(signature.keyIdText(), key.keyIdText()));
    else if (!signature.verify(key, text))
        log.add(sigPath, QStringLiteral("does not verify %1 with key %2")
                             .arg(ServerLayout::sumName(), key.keyIdText()));
    if (!log.isClean())
        return std::nullopt;
    // Parsed from the same bytes the signature was checked on, not read again, so the file cannot
    // change in between.
    const SumFile sum = SumFile::parse(text);
    if (!sum.isValid())
        log.add(sumPath, sum.errorString());
    else if (!sum.header())
        log.add(sumPath, QStringLiteral("has no header (repository, serial, expires)"));
    else if (sum.header()->expires < QDateTime::currentDateTimeUtc())
        log.add(sumPath,
                QStringLiteral("expired on %1").arg(sum.header()->expires.toString(Qt::ISODate)));
    if (!log.isClean())
        return std::nullopt;
    return sum;
}

RepoReport RepoVerifier::verify(const QString& root, const PublicKey& key)
{
    RepoReport log;
    const std::optional<SumFile> rootSum = signedRoot(root, key, log);
    if (!rootSum)
        return log;
    // The chain gets its files through this function. For an entry of 10 bytes it reads at most
    // 11, and a link anywhere on the path gives null, as a file that cannot be opened does.
    SumChain chain(*rootSum, [&root](const QString& path, const SumEntry& expected) {
        // One byte more than the entry says shows a file that grew.
        return RepoTree::linkOnPath(root, path).isNull()
                   ? readUpTo(RepoTree::filePath(root, path), expected.size + 1)
                   : QByteArray();
    });
    QStringList links;
    const QStringList files = RepoWalk::files(root, &links);
    // Links count as problems, but unlike in signing they do not stop the check of the other
    // files.
    for (const QString& link : std::as_const(links))
        log.add(link, RepoTree::linkProblem());
    for (const QString& path : files) {
        const QString file = RepoTree::filePath(root, path);
        const SumChain::Expected expected = chain.expected(path);
        // Size is compared before the hash: a file of the wrong length is reported with both
        // numbers and need not be hashed.
        const qint64 size = QFileInfo(file).size();
        if (!expected.entry)
            log.add(file, expected.error);
        else if (size != expected.entry->size)
            log.add(
                file,
                QStringLiteral("%1 bytes, its sum says %2").arg(size).arg(expected.entry->size));
        else if (!hashMatches(file, QString::fromLatin1(expected.entry->sha256)))
            log.add(file, QStringLiteral("its SHA-256 does not match its sum"));
    }
    return log;
}
