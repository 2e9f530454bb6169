// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/fieldLine.h"

#include <QStringDecoder>

// Writes and reads lines of fields in which a raw tab can only be a separator, because tabs, line
// ends and backslashes inside a field are escaped. splitFields() undoes joinFields() in one pass
// over the characters, and stateLineFields() puts a size and UTF-8 check in front of it.
QString joinFields(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        for (const QChar c : fields.at(i)) {
            switch (c.unicode()) {
            case '\\':
                line += QLatin1String("\\\\");
                break;
            case '\t':
                line += QLatin1String("\\t");
                break;
            case '\n':
                line += QLatin1String("\\n");
                break;
            case '\r':
                line += QLatin1String("\\r");
                break;
            default:
                line += c;
            }
        }
    }
    return line;
}

std::optional<QStringList> splitFields(QStringView line)
{
    // Starting with one empty field means an empty line gives one empty field, not none, and a tab
    // at the end gives an empty last field.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\t')) {
            fields.append(QString());
            continue;
        }
        if (c != QLatin1Char('\\')) {
            fields.last() += c;
            continue;
        }
        // Steps on to the character after the backslash, so that the loop does not read it again
        // as text.
        if (++i == line.size())
            return std::nullopt;
        switch (line.at(i).unicode()) {
        case '\\':
            fields.last() += QLatin1Char('\\');
            break;
        case 't':
            fields.last() += QLatin1Char('\t');
            break;
        case 'n':
            fields.last() += QLatin1Char('\n');
            break;
        case 'r':
            fields.last() += QLatin1Char('\r');
            break;
        default:
            return std::nullopt;
        }
    }
    return fields;
}

std::optional<QStringList> stateLineFields(const QByteArray& line, qsizetype maxBytes)
{
    // The 1 is the line feed already taken off: with maxBytes 100, a line of 99 bytes passes and
    // one of 100 does not.
    if (line.size() + 1 > maxBytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError() tells about this line only after
    // it.
    const QString text = utf8(line);
    if (utf8.hasError())
        return std::nullopt;
    return splitFields(text);
}
