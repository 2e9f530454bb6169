// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/packageIndex.h"

#include "format/fieldLine.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "format/wholeFile.h"
#include "repo/textLines.h"

// Turns the information files of a tree's packages into the text of a search index and writes it
// to disk. write() gets the text from lines(), which reads each package's file and passes its
// values to line(), which joins the four fields; a version or description that is not given
// becomes an empty field, so the others keep their places. firstLine() reduces a rich text
// description to plain text in one pass, with reference() for character references and
// breaksLine() for the tags that end a line.
QString PackageIndex::line(const QString& folder, const QString& name, const PackageInfo& info)
{
    return joinFields({folder, name, info.versionValue().value_or(QString()),
                       firstLine(info.descriptionValue().value_or(QString()))});
}

// The tags that begin a new line or block where rich text is shown.
static bool breaksLine(const QString& tag)
{
    static const QStringList tags{
        QStringLiteral("br"),  QStringLiteral("p"),          QStringLiteral("div"),
        QStringLiteral("hr"),  QStringLiteral("li"),         QStringLiteral("ul"),
        QStringLiteral("ol"),  QStringLiteral("dl"),         QStringLiteral("dt"),
        QStringLiteral("dd"),  QStringLiteral("tr"),         QStringLiteral("table"),
        QStringLiteral("pre"), QStringLiteral("blockquote"), QStringLiteral("h1"),
        QStringLiteral("h2"),  QStringLiteral("h3"),         QStringLiteral("h4"),
        QStringLiteral("h5"),  QStringLiteral("h6")};
    return tags.contains(tag);
}

// The character that the reference at html[at] ("&amp;", "&#62;", "&#x3e;")
// stands for, and where the reference ends; none for anything else.
static std::optional<std::pair<QString, qsizetype>> reference(const QString& html, qsizetype at)
{
    // At most nine characters may stand between the "&" and the ";", so a plain "&" is not paired
    // with a semicolon far off in the text.
    const qsizetype end = html.indexOf(QLatin1Char(';'), at);
    if (end < 0 || end - at > 10)
        return std::nullopt;
    const QString name = html.mid(at + 1, end - at - 1);
    static const QList<std::pair<QString, QString>> named{
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    for (const auto& [entity, text] : named)
        if (name == entity)
            return std::pair{text, end};
    bool ok = false;
    // "#x" is tested before "#", which would read "x3e" as decimal and fail. A name with neither
    // prefix leaves ok false, so an unknown one such as "copy" gives none and stays in the text as
    // written.
    const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                          ? name.mid(2).toUInt(&ok, 16)
                      : name.startsWith(QLatin1Char('#')) ? name.mid(1).toUInt(&ok, 10)
                                                          : 0;
    if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return std::nullopt;
    const char32_t character = code;
    return std::pair{QString::fromUcs4(&character, 1), end};
}

QString PackageIndex::firstLine(const QString& html)
{
    QString line;
    bool blank = false; // a blank is due before the next character
    // A blank is only noted here and written before the next visible character, so a run shrinks
    // to one and none begins the line: blanks around and between "a" and "b" leave "a b". Decoded
    // references come through here too.
    const auto add = [&](QStringView text) {
        for (const QChar c : text) {
            if (c.isSpace() || c.category() == QChar::Other_Control) {
                blank = !line.isEmpty();
            } else {
                if (blank)
                    line += QLatin1Char(' ');
                blank = false;
                line += c;
            }
        }
    };
    for (qsizetype i = 0; i < html.size() && line.size() < MaxDescriptionChars; ++i) {
        if (html.at(i) == QLatin1Char('&')) {
            if (const auto decoded = reference(html, i)) {
                add(decoded->first);
                // This is the place of the ";", which the loop's ++i then passes. The decoded text
                // is not read again, so a decoded "<" is plain text and opens no tag.
                i = decoded->second;
                continue;
            }
        }
        if (html.at(i) != QLatin1Char('<')) {
            add(QStringView(html).mid(i, 1));
            continue;
        }
        // A tag or comment left open hides the rest, as it does on the page.
        const bool comment = QStringView(html).mid(i).startsWith(QLatin1String("<!--"));
        const qsizetype end =
            comment ? html.indexOf(QLatin1String("-->"), i + 4) : html.indexOf(QLatin1Char('>'), i);
        if (end < 0)
            break;
        qsizetype nameEnd = i + 1;
        if (nameEnd < end && html.at(nameEnd) == QLatin1Char('/'))
            ++nameEnd;
        const qsizetype nameStart = nameEnd;
        while (nameEnd < end && html.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        // An opening p before the first word is passed over, since line is still empty; the
        // closing p after that word ends the loop.
        if (!comment && !line.isEmpty() &&
            breaksLine(html.mid(nameStart, nameEnd - nameStart).toLower()))
            break;
        i = comment ? end + 2 : end;
    }
    // One step can add a blank and a surrogate pair, so the loop may overshoot the limit. The cut
    // may split a pair, and a lone high surrogate has no UTF-8 form, so it goes too, which leaves
    // 159.
    line.truncate(MaxDescriptionChars);
    if (!line.isEmpty() && line.back().isHighSurrogate())
        line.chop(1);
    return line;
}

QStringList PackageIndex::lines(const QString& root, const QList<RepoTree::Folder>& folders)
{
    QStringList lines;
    for (const RepoTree::Folder& folder : folders) {
        for (const QString& name : folder.packages) {
            // No line holds a line feed: only the generic description counts.
            PackageInfo info(QStringLiteral("\n"));
            const QString infoFile =
                ServerLayout::infoFile(ServerLayout::packageDir(folder.path, name));
            for (const QByteArray& text : TextLines::read(RepoTree::filePath(root, infoFile)))
                info.addLine(QString::fromUtf8(text.constData()));
            lines.append(line(folder.path, name, info));
        }
    }
    return lines;
}

std::optional<qsizetype> PackageIndex::write(const QString& path, const QString& root,
                                             const QList<RepoTree::Folder>& folders, QString& error)
{
    // The whole text is ready before the file is written. A tree without packages gives empty data
    // and the result 0, which differs from the none of a failure.
    const QStringList text = lines(root, folders);
    QByteArray data;
    for (const QString& line : text)
        data += line.toUtf8() + '\n';
    if (!WholeFile::write(path, data, error))
        return std::nullopt;
    return text.size();
}
