// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/webPage.h"

#include "repo/htmlText.h"

#include <QFile>
#include <QFileInfo>

// Readable at 240 pixels as at 1,920: one column, no fixed widths.
static const char style[] =
    R"(body{font-family:sans-serif;line-height:1.4;margin:0 auto;max-width:48rem;padding:0 0.8rem;color:#222;background:#fff;overflow-wrap:anywhere}
nav{font-size:0.9rem;margin-top:0.6rem}h1{font-size:1.5rem;margin:0.3rem 0 0.8rem}h2{font-size:1.15rem;margin:1.2rem 0 0.4rem}
ul.entries{list-style:none;padding:0;margin:0}ul.entries li{border-top:1px solid #ddd;padding:0.5rem 0}
.packages a{font-weight:bold}.facts{color:#555;font-size:0.9rem}.summary{margin:0.2rem 0 0}
pre,code{font-family:monospace;white-space:pre-wrap;word-break:break-all}pre{background:#f3f3f3;padding:0.5rem}
.screens img{display:inline-block;max-width:100%;height:auto;margin:0 0.5rem 0.5rem 0;border:1px solid #ccc;vertical-align:top}
dl{display:grid;grid-template-columns:max-content 1fr;gap:0.2rem 0.8rem}dt{color:#555}dd{margin:0}
footer{border-top:1px solid #ddd;margin:2rem 0 1rem;padding-top:0.5rem;font-size:0.8rem;color:#777}
)";

// text() writes this mark and isOwnPage() looks for it. If it changes, pages already on disk no
// longer count as html's own and won't be replaced.
QByteArray WebPage::generatorMark()
{
    return QByteArrayLiteral("<meta name=\"generator\" content=\"bundor-repo html\">");
}

bool WebPage::isOwnPage(const QString& path)
{
    QFile file(path);
    // The file type is tested before opening, so a link or directory is never read. The first
    // 4,096 bytes are enough because text() puts the mark ahead of the title and style, whose
    // length then doesn't matter.
    return !QFileInfo(path).isSymLink() && QFileInfo(path).isFile() &&
           file.open(QIODevice::ReadOnly) && file.read(4096).contains(generatorMark());
}

WebPage::WebPage(const QString& path, const QString& pageTitle) : pagePath(path), title(pageTitle)
{
}

QString WebPage::hrefTo(const QString& target) const
{
    // Climbs one level for each slash in the page's own path: from "games/chess/index.html" the
    // prefix is "../../", and from "index.html" there is none.
    return QStringLiteral("../").repeated(pagePath.count(QLatin1Char('/'))) +
           HtmlText::href(target);
}

QString WebPage::linkTo(const QString& target, const QString& text) const
{
    // Only text is escaped here; the target goes through HtmlText::href().
    return QStringLiteral("<a href=\"") + hrefTo(target) + QStringLiteral("\">") +
           HtmlText::escaped(text) + QStringLiteral("</a>");
}

void WebPage::addCrumb(const QString& html)
{
    // The separator goes between crumbs, never before the first. The html is taken as it is, so
    // callers must escape plain text themselves, as linkTo() does.
    crumbs += (crumbs.isEmpty() ? QString() : QStringLiteral(" / ")) + html;
}

QByteArray WebPage::text() const
{
    // The title is plain text and is escaped in both places, while crumbs and body are inserted as
    // markup. With no crumbs the nav element is left out entirely.
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n") +
        QString::fromLatin1(generatorMark()) + QStringLiteral("\n<title>") +
        HtmlText::escaped(title) + QStringLiteral("</title>\n<style>\n") +
        QString::fromLatin1(style) + QStringLiteral("</style>\n</head>\n<body>\n") +
        (crumbs.isEmpty() ? QString()
                          : QStringLiteral("<nav>") + crumbs + QStringLiteral("</nav>\n")) +
        QStringLiteral("<h1>") + HtmlText::escaped(title) + QStringLiteral("</h1>\n") + body +
        QStringLiteral("<footer>Written by bundor-repo html from the tree as Bundor browses "
                       "it.</footer>\n</body>\n</html>\n");
    // Must agree with the charset declared in the head.
    return page.toUtf8();
}
