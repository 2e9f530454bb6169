// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/siteCheck.h"

#include "format/serverLayout.h"
#include "repo/repoSite.h"
#include "repo/repoTree.h"

#include <QFile>

// Builds the tree's web pages anew in memory and compares them with those on disk, giving one
// warning with a count.
void SiteCheck::check(const QString& root, RepoReport& log)
{
    const QString index = RepoTree::filePath(root, ServerLayout::webPageName());
    // A maintainer's own page is theirs to keep up to date.
    if (!WebPage::isOwnPage(index))
        return;
    // The address comes from the index page itself, so a site written with one is not taken for
    // outdated.
    const RepoSite site(root, RepoSite::urlOf(index));
    qsizetype older = 0;
    for (const WebPage& page : site.pages()) {
        QFile file(RepoTree::filePath(root, page.path()));
        const QByteArray text = page.text();
        // One byte more than expected is read, so a longer file differs too; a missing page counts
        // as older.
        if (!file.open(QIODevice::ReadOnly) || file.read(text.size() + 1) != text)
            ++older;
    }
    if (older > 0)
        log.addWarning(index, 0,
                       QStringLiteral("%1 of the %2 web pages are older than the tree "
                                      "(bundor-repo html %3 writes them anew)")
                           .arg(older)
                           .arg(site.pages().size())
                           .arg(root));
}
