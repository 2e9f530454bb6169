// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/siteWriter.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/folderSigner.h"
#include "repo/repoSite.h"
#include "repo/repoTree.h"

#include <QFileInfo>

// True when the file at path is missing or a page html wrote.
static bool mayReplace(const QString& path)
{
    // exists() follows links, so a dangling link looks like a missing file; isSymLink() keeps it
    // from counting as a free path. A link that leads somewhere is turned down as well, because
    // isOwnPage() accepts none.
    return (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) || WebPage::isOwnPage(path);
}

// Works in two passes: the checks only gather lines in the report, and writing starts once all of
// them have passed, so a problem with one page leaves the whole site as it was.
RepoReport SiteWriter::write(const QString& root, const QString& url)
{
    RepoReport report;
    const QString index = RepoTree::filePath(root, ServerLayout::webPageName());
    QString server = url.isEmpty() ? RepoSite::urlOf(index) : url;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    for (const QChar c : std::as_const(server))
        if (c.unicode() <= u' ' || c.unicode() == 0x7f) {
            report.refused(QStringLiteral("bundor-repo: ") + server +
                           QStringLiteral(" is no server URL a line of server.ini can hold (no "
                                          "blanks or control characters)"));
            return report;
        }
    const QString listing = RepoTree::filePath(root, ServerLayout::listingFile(QString()));
    if (!QFileInfo(listing).isFile()) {
        report.add(listing,
                   QStringLiteral("missing (bundor-repo index %1 writes the listings)").arg(root));
        return report;
    }
    const RepoSite site(root, server);
    // Neither this loop nor the next stops at its first problem, so one run reports every file to
    // be put right.
    for (const RepoSite::Download& download : site.downloads())
        if (!hashMatches(RepoTree::filePath(root, download.file), download.sha256))
            report.add(RepoTree::filePath(root, download.info),
                       QStringLiteral("its sha256 or bytes is not its package file's (add-hashes "
                                      "writes them anew)"));
    for (const WebPage& page : site.pages())
        if (!mayReplace(RepoTree::filePath(root, page.path())))
            report.add(RepoTree::filePath(root, page.path()),
                       QStringLiteral("no page of bundor-repo html: left as it is (remove it, or "
                                      "rename it, to have the page written)"));
    if (!report.isClean()) {
        report.failed(QStringLiteral("bundor-repo: no web page written"));
        return report;
    }
    // A failed write ends the run at once, but pages written before it stay on disk.
    for (const WebPage& page : site.pages())
        if (!FolderSigner::writeFile(RepoTree::filePath(root, page.path()), page.text(), report))
            return report;
    // The index is named by itself, hence the one less: 5 pages give "and 4 more".
    report.done(
        QStringLiteral("wrote %1 and %2 more pages").arg(index).arg(site.pages().size() - 1));
    return report;
}
