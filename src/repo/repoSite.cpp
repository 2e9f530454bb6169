// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoSite.h"

#include "format/listing.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "format/serverLine.h"
#include "repo/htmlText.h"
#include "repo/packageIndex.h"
#include "repo/pngCheck.h"
#include "repo/repoTree.h"
#include "repo/textLines.h"
#include "sign/infoPackageEntry.h"
#include "sign/publicKey.h"
#include "sign/signature.h"
#include "sign/signedRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// A page shows so many screenshots at most, whatever its count claims.
static constexpr int MaxScreenshots = 64;
// The most of a screenshot read: the phone's own cap.
static constexpr qint64 MaxScreenshotBytes = 8 * 1024 * 1024;
// Builds the web pages of a tree in memory, one for a folder and one for a package, from the
// listings, the i.nfo files and the root file. The constructor reads the root file first and then
// calls addFolder() for the root, which recurses into the subfolders. On the way listFolder()
// fills the folder's page, has addPackage() make the page of each package it shows, and returns
// the folders to go on with. The pages gather in site, visited keeps a folder from being done
// twice, and linked records the package files offered for download.
static const QString placeholderUrl = QStringLiteral("http://SERVER/PATH");

static QString pageOf(const QString& normalDir)
{
    return normalDir.isEmpty() ? ServerLayout::webPageName()
                               : normalDir + QLatin1Char('/') + ServerLayout::webPageName();
}

// "games/chess" gives "chess"; a path without a slash is returned whole.
static QString lastPart(const QString& normalDir)
{
    return normalDir.section(QLatin1Char('/'), -1);
}

// A link, a file that cannot be opened and an empty file all give empty bytes, so callers need
// only one case for "nothing usable". A longer file is cut off at cap.
static QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile file(path);
    return !QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly) ? file.read(cap)
                                                                          : QByteArray();
}

RepoSite::RepoSite(const QString& treeRoot, const QString& url) : root(treeRoot), serverUrl(url)
{
    const SignedRoot signedRoot = SignedRoot::split(
        readCapped(RepoTree::filePath(root, ServerLayout::rootFile()), SignedRoot::MaxBytes));
    const SumFile table = SumFile::parse(SignedRoot::tableOf(signedRoot.signedText()));
    signature = Signature::parse(signedRoot.signature());
    // The header is set only when the root file, its signature and its table all parse. Whether it
    // is set decides later if the pages call the tree signed.
    if (signedRoot.isValid() && signature.isValid() && table.isValid())
        header = table.header();
    // Without a header the tree's directory name serves. The absolute path is needed for a root
    // such as "." or one with a trailing slash, which has no file name of its own to show.
    repository = header ? header->repository : QFileInfo(QDir(root).absolutePath()).fileName();
    // Comes last, since the pages it makes already use the header, the signature and the
    // repository name.
    addFolder(QString());
}

QString RepoSite::urlOf(const QString& indexPage)
{
    // Has to stay in step with the tag that repositoryPart() writes, or the address of an earlier
    // page is no longer found.
    static const QRegularExpression url(
        QStringLiteral("<pre class=\"server-line\" data-url=\"([^\"]*)\""));
    const QRegularExpressionMatch match =
        url.match(QString::fromUtf8(readCapped(indexPage, 1024 * 1024)));
    // A page made without an address has an empty data-url and so gives the same empty result as a
    // page without the tag.
    return match.hasMatch() ? HtmlText::unescaped(match.captured(1)) : QString();
}

void RepoSite::addCrumbs(WebPage& page, const QString& normalDir) const
{
    page.addCrumb(page.linkTo(ServerLayout::webPageName(), repository));
    QString path;
    // For the page of "games/chess" path grows to "games" and then "games/chess". The first
    // becomes a link after the repository's, the second is the page itself and is left out.
    for (const QString& part : normalDir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (pageOf(path) != page.path())
            page.addCrumb(page.linkTo(pageOf(path), part));
    }
}

QString RepoSite::repositoryPart() const
{
    const bool isSigned = header.has_value();
    const PublicKey key = PublicKey::read(RepoTree::filePath(root, ServerLayout::publicKeyName()));
    // The key beside the root is the one to copy only when it signed the root.
    const bool keyPublished = isSigned && key.isValid() && key.keyId() == signature.keyId();
    QString html;
    if (isSigned) {
        // Shown as it stands, with "UTC" put after it, so the header's time is taken to be in UTC
        // already.
        const QDateTime expires = header->expires;
        html += QStringLiteral("<p class=\"signature\">Signed by key <code class=\"key-id\">") +
                signature.keyIdText() + QStringLiteral("</code>");
        if (keyPublished)
            html += QStringLiteral(" (<a class=\"public-key\" href=\"") +
                    HtmlText::href(ServerLayout::publicKeyName()) + QStringLiteral("\">") +
                    ServerLayout::publicKeyName() + QStringLiteral("</a>)");
        html += QStringLiteral("; the signature expires on <time datetime=\"") +
                expires.toString(Qt::ISODate) + QStringLiteral("\">") +
                expires.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                QStringLiteral(" UTC</time>.</p>\n");
    } else {
        html += QStringLiteral("<p class=\"signature\">This repository is not signed.</p>\n");
    }
    const QString url = serverUrl.isEmpty() ? placeholderUrl : serverUrl;
    // The key joins the address only when it is the one that signed the root; otherwise the line
    // is the address alone.
    const QString line =
        keyPublished ? serverLineText(url, QString::fromLatin1(key.toBase64())) : url;
    html += QStringLiteral("<h2>Add it to Bundor</h2>\n<p>Add this line to <code>server.ini</code> "
                           "in Bundor's program directory");
    if (serverUrl.isEmpty())
        html += QStringLiteral(", with ") + placeholderUrl +
                QStringLiteral(" replaced by the address of this page's folder");
    // data-url holds the address as given, even when empty, and not the placeholder shown in the
    // line. urlOf() can thus tell that no address was set.
    html += QStringLiteral(":</p>\n<pre class=\"server-line\" data-url=\"") +
            HtmlText::escaped(serverUrl) + QStringLiteral("\">") + HtmlText::escaped(line) +
            QStringLiteral("</pre>\n");
    if (keyPublished)
        html += QStringLiteral("<p>With the key after the address Bundor takes the server only as "
                               "signed by that key, from its first visit on; no file goes into "
                               "<code>keys/</code>.</p>\n");
    return html;
}

void RepoSite::addFolder(const QString& curDir)
{
    // Folders are told apart by their normal path, as curDir may spell the same folder in several
    // ways. Marking it before the descent also ends the recursion when listings lead back to a
    // folder already begun.
    const QString normal = ServerLayout::normalDir(curDir);
    if (visited.contains(normal))
        return;
    visited.insert(normal);
    WebPage page(pageOf(normal), normal.isEmpty() ? repository : normal);
    if (!normal.isEmpty())
        addCrumbs(page, normal);
    else
        page.add(repositoryPart());
    // The folder's page is complete only after listFolder(), which meanwhile appends the package
    // pages to site. Inserting at the remembered place puts the folder first: with at 0 and two
    // packages, the page goes in before both. The subfolders follow after them.
    const qsizetype at = site.size();
    const QStringList folders = listFolder(curDir, page);
    site.insert(at, page);
    for (const QString& folder : folders)
        addFolder(folder);
}

// Turns the folder's listing into the items on page. The folders it returns are spelled as curDir,
// not as normal paths, because addFolder() passes them on to ServerLayout::listingFile() in that
// form.
QStringList RepoSite::listFolder(const QString& curDir, WebPage& page)
{
    QString folderItems;
    QString packageItems;
    QStringList folders;
    for (const QString& entry :
         readListing(RepoTree::filePath(root, ServerLayout::listingFile(curDir)))) {
        const bool isFolder = isFolderEntry(entry);
        const QString name = isFolder ? entry.mid(1) : entry;
        // Only the first "/" of a folder entry is cut off. At the root "/games" gives "games"; in
        // "games" the entry "//board" leaves "/board" and gives "games/board".
        const QString dir = isFolder ? curDir + name : ServerLayout::packageDir(curDir, name);
        const QString normal = ServerLayout::normalDir(dir);
        // A name the pages take for themselves leads to no page (check says so).
        if (name.isEmpty() || entry == QLatin1String("..") || hasDotDotComponent(name) ||
            normal.isEmpty() || lastPart(normal) == ServerLayout::webPageName())
            continue;
        if (isFolder) {
            const QString listing = ServerLayout::listingFile(dir);
            // A folder counts as browsable when no link lies on the way to its listing and the
            // listing is a regular file. Any other is still named, but as plain text.
            const bool browsable = RepoTree::linkOnPath(root, listing).isNull() &&
                                   QFileInfo(RepoTree::filePath(root, listing)).isFile();
            folderItems += QStringLiteral("<li>") +
                           (browsable ? page.linkTo(pageOf(normal), lastPart(normal))
                                      : HtmlText::escaped(lastPart(normal)) +
                                            QStringLiteral(" <span class=\"facts\">(no "
                                                           "listing)</span>")) +
                           QStringLiteral("</li>\n");
            // Must agree with the link made above: a folder that is linked needs a page, and only
            // the folders returned get one.
            if (browsable)
                folders.append(dir);
            continue;
        }
        const QString info = ServerLayout::infoFile(dir);
        // A package without a usable i.nfo gets neither an item nor a page.
        if (!RepoTree::linkOnPath(root, info).isNull() ||
            !QFileInfo(RepoTree::filePath(root, info)).isFile())
            continue;
        // Read once here and handed to addPackage() along with the facts, so that the item and the
        // package's page rest on the same lines.
        const QList<QByteArray> lines = TextLines::read(RepoTree::filePath(root, info));
        // No line holds a line feed: the generic description, as the index gives it.
        PackageInfo facts{QStringLiteral("\n")};
        for (const QByteArray& line : lines)
            facts.addLine(QString::fromUtf8(line));
        QStringList shown;
        // A value that i.nfo does not give adds nothing to shown, so the join below leaves no
        // stray separator: a version and languages without a size come out as two parts with one
        // dot between them.
        const auto fact = [&shown](const char* label, const char* kind,
                                   const std::optional<QString>& value) {
            if (value)
                shown.append(QLatin1String(label) +
                             QStringLiteral("<span class=\"%1\">").arg(QLatin1String(kind)) +
                             HtmlText::escaped(*value) + QStringLiteral("</span>"));
        };
        fact("version ", "version", facts.versionValue());
        fact("", "size", facts.sizeValue());
        fact("", "languages", facts.languagesValue());
        packageItems += QStringLiteral("<li>") + page.linkTo(pageOf(normal), name) +
                        QStringLiteral(" <span class=\"facts\">") +
                        shown.join(QStringLiteral(" · ")) + QStringLiteral("</span>");
        // The item shows just the first line; the whole description is on the package's page.
        if (facts.descriptionValue())
            packageItems += QStringLiteral("<p class=\"summary\">") +
                            HtmlText::escaped(PackageIndex::firstLine(*facts.descriptionValue())) +
                            QStringLiteral("</p>");
        packageItems += QStringLiteral("</li>\n");
        // Appends the package's page to site right away, before the page of the folder being
        // listed is inserted.
        addPackage(normal, lines, facts);
    }
    if (!folderItems.isEmpty())
        page.add(QStringLiteral("<h2>Folders</h2>\n<ul class=\"entries folders\">\n") +
                 folderItems + QStringLiteral("</ul>\n"));
    if (!packageItems.isEmpty())
        page.add(QStringLiteral("<h2>Packages</h2>\n<ul class=\"entries packages\">\n") +
                 packageItems + QStringLiteral("</ul>\n"));
    // Goes by what is shown, so a listing whose entries were all skipped counts as empty too.
    if (folderItems.isEmpty() && packageItems.isEmpty())
        page.add(QStringLiteral("<p>This folder is empty.</p>\n"));
    return folders;
}

// The languages of the localized descriptions, "ru" for "info.ru=", in the
// order the file gives them.
static QStringList descriptionLanguages(const QList<QByteArray>& lines)
{
    // Takes "info.ru=" as well as "info.ru =", and passes over a plain "info=", which names no
    // language.
    static const QRegularExpression localized(QStringLiteral("^info\\.([A-Za-z_-]+)[ =]"));
    QStringList languages;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch match = localized.match(QString::fromUtf8(line));
        // A language given on several lines is listed once, at the place where it first appears.
        if (match.hasMatch() && !languages.contains(match.captured(1)))
            languages.append(match.captured(1));
    }
    return languages;
}

// Makes the page of one package from its i.nfo and appends it to site. packageDir is the normal
// path; lines and info must come from the same file, as the localized descriptions and the
// download are worked out from lines again.
void RepoSite::addPackage(const QString& packageDir, const QList<QByteArray>& lines,
                          const PackageInfo& info)
{
    WebPage page(pageOf(packageDir), lastPart(packageDir));
    addCrumbs(page, packageDir);
    QString html = QStringLiteral("<dl class=\"facts\">\n");
    // Here too a value that is absent leaves no trace, neither label nor empty field.
    const auto fact = [&html](const char* label, const char* kind,
                              const std::optional<QString>& value) {
        if (value)
            html += QStringLiteral("<dt>%1</dt><dd class=\"%2\">")
                        .arg(QLatin1String(label), QLatin1String(kind)) +
                    HtmlText::escaped(*value) + QStringLiteral("</dd>\n");
    };
    fact("Version", "version", info.versionValue());
    fact("Size", "size", info.sizeValue());
    fact("Languages", "languages", info.languagesValue());
    html += QStringLiteral("</dl>\n");
    if (info.descriptionValue())
        html += QStringLiteral("<div class=\"description\">") +
                HtmlText::description(*info.descriptionValue()) + QStringLiteral("</div>\n");
    for (const QString& language : descriptionLanguages(lines)) {
        // A PackageInfo is made for one language, so all the lines are run through a new one for
        // each language found.
        PackageInfo localized(language);
        for (const QByteArray& line : lines)
            localized.addLine(QString::fromUtf8(line));
        // A text equal to the generic description is already on the page and is not repeated under
        // a language heading.
        if (localized.descriptionValue() && localized.descriptionValue() != info.descriptionValue())
            html +=
                QStringLiteral("<h2>Description (%1)</h2>\n<div class=\"description\" lang=\"%1\">")
                    .arg(HtmlText::escaped(language)) +
                HtmlText::description(*localized.descriptionValue()) + QStringLiteral("</div>\n");
    }
    if (info.changesValue())
        html += QStringLiteral("<h2>What's new</h2>\n<div class=\"changes\">") +
                HtmlText::description(*info.changesValue()) + QStringLiteral("</div>\n");
    QString shots;
    // The count comes from i.nfo and is bounded before use; zero or less means no round at all.
    for (int k = 0; k < std::min(info.screenshotCount(), MaxScreenshots); ++k) {
        // Files are numbered from 0, the alternative text from 1: k = 0 is "Screenshot 1".
        const QString shot = ServerLayout::normalPath(
            ServerLayout::screenshotFile(packageDir + QLatin1Char('/'), k));
        if (!RepoTree::linkOnPath(root, shot).isNull())
            continue;
        // A screenshot that is absent, unreadable or not accepted by PngCheck is passed over, and
        // the others keep their numbers. Width and height come from the picture's own data.
        const PngCheck png(readCapped(RepoTree::filePath(root, shot), MaxScreenshotBytes));
        if (png.problem().isNull())
            shots += QStringLiteral(
                         "<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"Screenshot %4\">\n")
                         .arg(page.hrefTo(shot))
                         .arg(png.size().width())
                         .arg(png.size().height())
                         .arg(k + 1);
    }
    if (!shots.isEmpty())
        html += QStringLiteral("<h2>Screenshots</h2>\n<div class=\"screens\">\n") + shots +
                QStringLiteral("</div>\n");
    html += QStringLiteral("<h2>Download</h2>\n");
    // InfoPackageEntry takes the whole text, so the lines are put together again, each ended by a
    // line feed.
    const std::optional<SumEntry> own = InfoPackageEntry::of(lines.join('\n') + '\n');
    const QString file = own ? packageDir + QLatin1Char('/') + own->name : QString();
    // The file must be there as its page gives it: a link that fails helps nobody.
    if (own && RepoTree::linkOnPath(root, file).isNull() &&
        QFileInfo(RepoTree::filePath(root, file)).isFile() &&
        QFileInfo(RepoTree::filePath(root, file)).size() == own->size) {
        // The size and SHA-256 shown are those worked out from i.nfo. The file on disk has been
        // compared by size; its hash is not computed here.
        html += QStringLiteral("<p class=\"download\"><a class=\"package\" href=\"") +
                page.hrefTo(file) + QStringLiteral("\">") + HtmlText::escaped(own->name) +
                QStringLiteral("</a>, <span class=\"bytes\">%1</span> bytes, SHA-256 <code "
                               "class=\"sha256\">%2</code></p>\n")
                    .arg(own->size)
                    .arg(QString::fromLatin1(own->sha256));
        // Recorded only where the link is written, so linked holds just the files that a page
        // offers: the path of the i.nfo, the package file and its hash.
        linked.append(
            {ServerLayout::normalPath(ServerLayout::infoFile(packageDir + QLatin1Char('/'))), file,
             QString::fromLatin1(own->sha256)});
    } else {
        html += QStringLiteral("<p class=\"download\">No package file to download.</p>\n");
    }
    // Only now is the finished text handed to the page, which has to be complete before it is
    // appended to site.
    page.add(html);
    site.append(page);
}
