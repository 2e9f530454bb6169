// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoRefresher.h"

#include "format/serverLayout.h"
#include "repo/repoSigner.h"
#include "repo/repoTree.h"
#include "sign/secretKey.h"
#include "sign/sumChain.h"
#include "sign/sumFile.h"

#include <QDateTime>

// Renews the root's header and signature after checking the files its sum lists, without reading
// any deeper sums. The loop runs to the end, so one call reports each changed file and each link,
// and only a clean report lets it go on to RepoSigner, which writes the root.
RepoReport RepoRefresher::refresh(const QString& root, const SecretKey& key, int days)
{
    RepoReport report;
    const QString path = RepoTree::filePath(root, ServerLayout::sumFile(QString()));
    SumFile sum = SumFile::read(path);
    if (!sum.isValid() || !sum.header()) {
        report.failed(path +
                      QStringLiteral(": no signed root to refresh (bundor-repo sign first)"));
        return report;
    }
    for (const SumEntry& entry : sum.entries()) {
        const QString file = RepoTree::filePath(root, entry.name);
        const QString link = RepoTree::linkOnPath(root, entry.name);
        if (!link.isNull())
            report.add(link, RepoTree::linkProblem());
        else if (!SumChain::fileMatches(file, entry))
            report.add(file, QStringLiteral("changed since the tree was signed (bundor-repo sign "
                                            "signs it anew)"));
    }
    if (!report.isClean()) {
        report.failed(QStringLiteral("bundor-repo: not refreshing a root whose files changed"));
        return report;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A copy keeps the repository, mirrors and next keys; only serial and expiry change. The
    // serial is taken from the sum still on disk, so this must come before writeSignedRoot
    // replaces it.
    SumHeader header = *sum.header();
    header.serial = RepoSigner::nextSerial(path, now.toSecsSinceEpoch());
    header.expires = now.addDays(days);
    sum.setHeader(header);
    RepoSigner::writeSignedRoot(root, key, sum, now, report);
    return report;
}
