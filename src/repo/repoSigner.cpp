// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoSigner.h"

#include "format/serverLayout.h"
#include "repo/folderSigner.h"
#include "repo/repoPages.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"
#include "sign/sumFile.h"

#include <QDateTime>
#include <QFile>

// The root's serial: the time of signing, and above the last one whatever the clock says.
static qint64 nextSerial(const QString& rootPath, qint64 now)
{
    QFile file(rootPath);
    const SignedRoot old = SignedRoot::split(
        file.open(QIODevice::ReadOnly) ? file.read(SignedRoot::MaxBytes) : QByteArray());
    const SumFile table = SumFile::parse(SignedRoot::tableOf(old.signedText()));
    return old.isValid() && table.isValid() && table.header()
               ? std::max(now, table.header()->serial + 1)
               : now;
}

RepoReport RepoSigner::sign(const QString& root, const SecretKey& key, const Options& options)
{
    RepoReport report;
    const RepoPages tree(RepoWalk::files(root));
    const QString rootPath = RepoTree::filePath(root, ServerLayout::rootFile());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SumFile table;
    table.setHeader({options.repository, nextSerial(rootPath, now.toSecsSinceEpoch()),
                     now.addDays(options.days), options.mirrors});
    QByteArray rootListing;
    for (auto folder = tree.folders().cbegin(); folder != tree.folders().cend(); ++folder) {
        FolderSigner signer(root, folder.key(), folder.value());
        if (!signer.read(report))
            return report;
        const std::optional<SumEntry> node = signer.write(report);
        if (!node)
            return report;
        table.addEntry(*node);
        if (folder.key().isEmpty())
            rootListing = signer.rootListing(report);
    }
    for (const QString& path : tree.indexes()) {
        const auto index =
            FolderSigner::entryOf(root, path, ServerLayout::normalPath(path), report);
        if (!index)
            return report;
        table.addEntry(*index);
    }
    const QByteArray signedPart = SignedRoot::signedPart(table.toText(), rootListing);
    const QByteArray comment = "timestamp:" + QByteArray::number(now.toSecsSinceEpoch()) +
                               "\tfile:" + ServerLayout::rootName().toUtf8() + "\thashed";
    if (FolderSigner::writeFile(
            rootPath,
            SignedRoot::join(Signature::create(key, signedPart, comment).toText(), signedPart),
            report))
        report.done(QStringLiteral("wrote %1: %2 folders, signed by key %3")
                        .arg(rootPath)
                        .arg(tree.folders().size())
                        .arg(key.publicKey().keyIdText()));
    return report;
}
