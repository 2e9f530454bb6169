// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/htmlText.h"

#include "format/richText.h"

#include <QStringList>
#include <QUrl>

// Converts text to and from its HTML form, makes paths into hrefs and rebuilds rich text with
// balanced tags. The methods share no state and can be called in any order. A description goes
// through tameRichText first and is then walked once from left to right: tagName names each tag,
// and a stack of the open names decides which closing tags are written, added or dropped.
QString HtmlText::escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString HtmlText::unescaped(const QString& html)
{
    QString text = html;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Last, so that an escaped "&lt;" stays text.
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

QString HtmlText::href(const QString& path)
{
    // The slash is exempted so that it stays a separator: "a b/c#" becomes "a%20b/c%23".
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// The tag's name, when text (after a "<") starts one: "b" for "b>" or "/b>".
static QString tagName(QStringView tag)
{
    qsizetype end = tag.startsWith(QLatin1Char('/')) ? 1 : 0;
    const qsizetype start = end;
    while (end < tag.size() && tag.at(end).isLetterOrNumber())
        ++end;
    return tag.mid(start, end - start).toString();
}

QString HtmlText::description(const QString& richText)
{
    // Every "<" of the tamed text starts a tag it rebuilt: "<name ...>" or "</name>".
    const QString tamed = tameRichText(richText);
    QString out;
    // Names of the tags written but not yet closed, the innermost last.
    QStringList open;
    qsizetype i = 0;
    while (i < tamed.size()) {
        const qsizetype start = tamed.indexOf(QLatin1Char('<'), i);
        if (start < 0) {
            out += QStringView(tamed).mid(i);
            break;
        }
        out += QStringView(tamed).mid(i, start - i);
        const qsizetype end = tamed.indexOf(QLatin1Char('>'), start);
        const QStringView tag = QStringView(tamed).mid(start + 1, end - start - 1);
        const QString name = tagName(tag);
        if (!tag.startsWith(QLatin1Char('/'))) {
            out += QStringView(tamed).mid(start, end - start + 1);
            // These two have no closing tag; on the stack they would get one at the end.
            if (name != QLatin1String("br") && name != QLatin1String("hr"))
                open.append(name);
        } else if (open.contains(name)) {
            // With b and then i open, a closing b writes the closing i first. A later closing i
            // finds nothing open and is dropped. The contains() test above ensures that the loop
            // stops before the stack is empty.
            while (open.last() != name)
                out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
            out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
        }
        i = end + 1;
    }
    while (!open.isEmpty())
        out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return out;
}
