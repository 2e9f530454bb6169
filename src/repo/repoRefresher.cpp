// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoRefresher.h"

#include "format/serverLayout.h"
#include "repo/repoPages.h"
#include "repo/repoSigner.h"
#include "repo/repoTree.h"
#include "repo/repoWalk.h"
#include "repo/treeCheck.h"
#include "sign/secretKey.h"
#include "sign/sumFile.h"

#include <QDateTime>

RepoReport RepoRefresher::refresh(const QString& root, const SecretKey& key, int days)
{
    RepoReport report;
    const QString path = RepoTree::filePath(root, ServerLayout::rootFile());
    auto [table, listing] = RepoSigner::readRoot(path);
    if (!table.isValid() || !table.header()) {
        report.failed(path +
                      QStringLiteral(": no signed root to refresh (bundor-repo sign first)"));
        return report;
    }
    // What the root covers, short of the package files: its listing, each
    // folder's signed pages against their plain files, and the index.
    QStringList links;
    const RepoPages pages(RepoWalk::files(root, &links));
    for (const QString& link : std::as_const(links))
        report.add(link, RepoTree::linkProblem());
    RepoReport changed;
    TreeCheck check(root, table, changed);
    if (listing != TreeCheck::readUpTo(RepoTree::filePath(root, ServerLayout::listingFile({})),
                                       SumFile::MaxBytes))
        changed.add(RepoTree::filePath(root, ServerLayout::listingFile({})), QString());
    for (auto folder = pages.folders().cbegin(); folder != pages.folders().cend(); ++folder) {
        if (!folder.key().isEmpty())
            check.page(folder->listing);
        for (const RepoPages::Package& package : folder->packages)
            check.page(package.info);
    }
    for (const QString& index : pages.indexes())
        check.file(index);
    for (const QString& line : changed.lines())
        report.add(line.section(QStringLiteral(": "), 0, 0),
                   QStringLiteral("changed since the tree was signed (bundor-repo sign signs it "
                                  "anew)"));
    if (!report.isClean()) {
        report.failed(QStringLiteral("bundor-repo: not refreshing a root whose files changed"));
        return report;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SumHeader header = *table.header();
    header.serial = RepoSigner::nextSerial(path, now.toSecsSinceEpoch());
    header.expires = now.addDays(days);
    table.setHeader(header);
    if (RepoSigner::writeSignedRoot(root, key, table, listing, now, report))
        report.done(
            QStringLiteral("wrote %1: signed by key %2").arg(path, key.publicKey().keyIdText()));
    return report;
}
