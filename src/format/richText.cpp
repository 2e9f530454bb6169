// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/richText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Turns HTML into a bounded subset in one pass from left to right. tameRichText() cuts the input,
// copies the text between tags and hands the inside of each tag to one TagFilter, which writes it
// anew from the allowedTags() table or drops it. Attributes pass only when acceptable() agrees
// with their value. The filter counts open tables and cells as it goes, so one filter must see all
// tags of a text in their order.
constexpr int MaxLength = 64 * 1024; // a description of a few pages, with room
constexpr int MaxCells = 400;        // layout time grows with every table cell
constexpr int MaxTableDepth = 3;

enum class Kind { Colour, FontSize, Align, Length, Small, Span, Face };

// Decides whether value may stand in an attribute of this kind. No kind lets a double quote
// through, which filter() relies on when it writes the value between double quotes. An empty value
// fails for every kind.
bool acceptable(Kind kind, const QString& value)
{
    static const QRegularExpression colour(QStringLiteral("^(#[0-9a-fA-F]{3,8}|[a-zA-Z]{1,20})$"));
    static const QRegularExpression align(
        QStringLiteral("^(left|right|center|justify|top|middle|bottom)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression face(QStringLiteral("^[A-Za-z0-9 ,-]{1,40}$"));
    bool number = false;
    // The percent sign is taken off for the conversion only; the kinds that allow no percentage
    // look for it in value itself.
    const int n = QString(value).remove(QLatin1Char('%')).toInt(&number);
    switch (kind) {
    case Kind::Colour:
        return colour.match(value).hasMatch();
    case Kind::FontSize:
        // toInt() also reads "+2", so the first character must be a digit: only absolute sizes 1
        // to 7 pass. A converted number means value is not empty, so at(0) is reached only when
        // there is a character.
        return number && !value.contains(QLatin1Char('%')) && n >= 1 && n <= 7 &&
               value.at(0).isDigit();
    case Kind::Align:
        return align.match(value).hasMatch();
    case Kind::Length:
        // The bound depends on the unit: "100%" and "240" pass, "101%" and "241" do not.
        return number && n >= 0 && n <= (value.endsWith(QLatin1Char('%')) ? 100 : 240);
    case Kind::Small:
        return number && n >= 0 && n <= 10 && !value.contains(QLatin1Char('%'));
    case Kind::Span:
        return number && n >= 1 && n <= 16 && !value.contains(QLatin1Char('%'));
    case Kind::Face:
        return face.match(value).hasMatch();
    }
    return false;
}

using Attributes = QHash<QString, Kind>;

// The allow-list: a tag missing here is dropped, and so is an attribute missing from its tag's
// table. Names are in lower case, because filter() lowers them before it looks them up.
const QHash<QString, Attributes>& allowedTags()
{
    static const Attributes none;
    static const Attributes block{{QStringLiteral("align"), Kind::Align}};
    static const Attributes cell{
        {QStringLiteral("align"), Kind::Align},    {QStringLiteral("valign"), Kind::Align},
        {QStringLiteral("bgcolor"), Kind::Colour}, {QStringLiteral("width"), Kind::Length},
        {QStringLiteral("colspan"), Kind::Span},   {QStringLiteral("rowspan"), Kind::Span}};
    static const QHash<QString, Attributes> tags{
        {QStringLiteral("b"), none},
        {QStringLiteral("i"), none},
        {QStringLiteral("u"), none},
        {QStringLiteral("s"), none},
        {QStringLiteral("em"), none},
        {QStringLiteral("strong"), none},
        {QStringLiteral("sub"), none},
        {QStringLiteral("sup"), none},
        {QStringLiteral("tt"), none},
        {QStringLiteral("code"), none},
        {QStringLiteral("pre"), none},
        {QStringLiteral("nobr"), none},
        {QStringLiteral("br"), none},
        {QStringLiteral("ul"), none},
        {QStringLiteral("ol"), none},
        {QStringLiteral("li"), none},
        {QStringLiteral("blockquote"), none},
        {QStringLiteral("span"), none},
        {QStringLiteral("center"), none},
        {QStringLiteral("h1"), block},
        {QStringLiteral("h2"), block},
        {QStringLiteral("h3"), block},
        {QStringLiteral("h4"), block},
        {QStringLiteral("p"), block},
        {QStringLiteral("div"), block},
        {QStringLiteral("hr"), {{QStringLiteral("width"), Kind::Length}}},
        {QStringLiteral("font"),
         {{QStringLiteral("color"), Kind::Colour},
          {QStringLiteral("size"), Kind::FontSize},
          {QStringLiteral("face"), Kind::Face}}},
        {QStringLiteral("table"),
         {{QStringLiteral("border"), Kind::Small},
          {QStringLiteral("cellspacing"), Kind::Small},
          {QStringLiteral("cellpadding"), Kind::Small},
          {QStringLiteral("bgcolor"), Kind::Colour},
          {QStringLiteral("align"), Kind::Align},
          {QStringLiteral("width"), Kind::Length}}},
        {QStringLiteral("tr"), block},
        {QStringLiteral("td"), cell},
        {QStringLiteral("th"), cell},
    };
    return tags;
}

QString unquoted(const QString& value)
{
    // The attribute pattern captures a quoted value with both its quotes and a bare value with
    // none, so a quote at the start means one at the end too.
    if (value.size() >= 2 &&
        (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

// One tag rebuilt from its allowed attributes, or an empty string to drop it.
class TagFilter {
public:
    // Takes what stands between "<" and ">". For example, "FONT color='red' size=+2 onclick=x"
    // becomes <font color="red">: the size is relative and onclick is not in the table. Only the
    // tag is dropped, never the text after it.
    QString filter(const QString& inside)
    {
        static const QRegularExpression tagPattern(
            QStringLiteral("^\\s*(/?)\\s*([a-zA-Z][a-zA-Z0-9]*)(.*?)/?\\s*$"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression attributePattern(
            QStringLiteral("([a-zA-Z-]+)\\s*(?:=\\s*(\"[^\"]*\"|'[^']*'|[^\\s\"'>]+))?"));
        bool closing = false;
        QString name;
        QString attributeText;
        // bareTag() may have set closing before it gave up, so both values are set again from the
        // pattern's match.
        if (!bareTag(inside, closing, name)) {
            const QRegularExpressionMatch tag = tagPattern.match(inside);
            if (!tag.hasMatch())
                return QString();
            closing = !tag.captured(1).isEmpty();
            name = tag.captured(2).toLower();
            attributeText = tag.captured(3);
        }
        const auto allowed = allowedTags().constFind(name);
        // withinLimits() changes the counters, so it is called once for a tag, and only for one
        // the table allows.
        if (allowed == allowedTags().constEnd() || !withinLimits(name, closing))
            return QString();
        // A closing tag is written without attributes, whatever it came with.
        if (closing)
            return QStringLiteral("</") + name + QLatin1Char('>');
        QString rebuilt = QLatin1Char('<') + name;
        auto attributes = attributePattern.globalMatch(attributeText);
        while (attributes.hasNext()) {
            const QRegularExpressionMatch attribute = attributes.next();
            const QString key = attribute.captured(1).toLower();
            const QString value = unquoted(attribute.captured(2));
            const auto kind = allowed->constFind(key);
            if (kind != allowed->constEnd() && acceptable(*kind, value))
                rebuilt +=
                    QLatin1Char(' ') + key + QStringLiteral("=\"") + value + QLatin1Char('"');
        }
        return rebuilt + QLatin1Char('>');
    }

private:
    // Most tags are a bare name ("b", "/b", "br/"), which needs no pattern:
    // true for those, with what the pattern would have found.
    static bool bareTag(const QString& inside, bool& closing, QString& name)
    {
        // QChar::isLetter() would also take letters outside ASCII, which the tag pattern refuses;
        // the two ways must agree.
        const auto isAsciiLetter = [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        };
        const auto isAsciiDigit = [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        };
        QStringView rest(inside);
        closing = rest.startsWith(QLatin1Char('/'));
        if (closing)
            rest = rest.mid(1);
        if (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        if (rest.isEmpty() || !isAsciiLetter(rest.front()))
            return false;
        for (const QChar c : rest)
            if (!isAsciiLetter(c) && !isAsciiDigit(c))
                return false;
        name = rest.toString().toLower();
        return true;
    }

    // Says whether a table tag may stay, and keeps count while it does so. Tags that are not part
    // of a table pass freely.
    bool withinLimits(const QString& name, bool closing)
    {
        if (name == QLatin1String("table")) {
            if (closing) {
                // A closing tag with no table open is dropped and must not take depth below zero.
                if (depth == 0)
                    return false;
                // Compares before it counts down, so a closing tag shares the fate of its opening
                // one: at depth 4 it is dropped and depth becomes 3, and the next one is kept.
                return depth-- <= MaxTableDepth;
            }
            // A table too deep is counted although it is dropped; otherwise its closing tag would
            // be taken for that of the table around it.
            return ++depth <= MaxTableDepth;
        }
        if (name == QLatin1String("td") || name == QLatin1String("th") ||
            name == QLatin1String("tr")) {
            // Rows and cells outside a table, or inside one that was dropped, go too, while their
            // text stays.
            if (depth == 0 || depth > MaxTableDepth)
                return false;
            // Only opening td and th tags count, and the count runs over all tables of the text:
            // the 401st is dropped.
            return closing || name == QLatin1String("tr") || ++cells <= MaxCells;
        }
        return true;
    }

    int depth = 0;
    int cells = 0;
};

} // namespace

QString tameRichText(const QString& html)
{
    // Cut before the scan, so a tag the cut splits has no ">" left and comes out as text with its
    // "<" escaped.
    const QString text = html.left(MaxLength);
    QString out;
    out.reserve(text.size());
    TagFilter tags;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        // Comments are looked for before tags, since a ">" inside one would otherwise end it early
        // and show the rest.
        if (text.mid(open, 4) == QLatin1String("<!--")) {
            const int end = text.indexOf(QLatin1String("-->"), open + 4);
            // A comment that is never closed swallows the rest of the text.
            i = end < 0 ? text.size() : end + 3;
            continue;
        }
        const int close = text.indexOf(QLatin1Char('>'), open + 1);
        const int nextOpen = text.indexOf(QLatin1Char('<'), open + 1);
        // This "<" begins no tag: no ">" follows, or another "<" comes first. In "a < b <i>c</i>"
        // the first one is escaped and the scan goes on right after it, so that <i> is still
        // found.
        if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
            out += QStringLiteral("&lt;");
            i = open + 1;
            continue;
        }
        out += tags.filter(text.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    return out;
}
