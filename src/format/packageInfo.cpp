// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/packageInfo.h"

#include <climits>

// Turns the lines of an information file into values, one line at a time. addLine() has match()
// find the key that begins the line, cuts the value out behind it with valueAfter() and stores it
// over an earlier one. A description or changes line without a language counts only while that
// value is still unset, but one in the chosen language replaces what is there. What match()
// answers therefore depends on the lines added before, and so does keyOf().
PackageInfo::PackageInfo(const QString& language) : languageSuffix(QLatin1Char('.') + language) {}

QString PackageInfo::valueAfter(const QString& line, qsizetype keyLength)
{
    // "size = 5" with key length 4 leaves "= 5" here, and dropping two characters gives "5";
    // "size=5" gives "5" at once.
    QString value = line.mid(keyLength + 1);
    if (value.startsWith(QLatin1Char('=')))
        value.remove(0, 2);
    return value;
}

int PackageInfo::leadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || (text.at(i) >= QLatin1Char('\t') &&
                                                                  text.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 number = 0;
    // Holding the number at INT_MAX + 1 keeps a long run of digits from overflowing qint64, and
    // still lets -2147483648 come out exactly.
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        number = qMin(number * 10 + text.at(i).digitValue(), qint64(INT_MAX) + 1);
    return int(qBound(qint64(INT_MIN), negative ? -number : number, qint64(INT_MAX)));
}

qsizetype PackageInfo::localizedKeyLength(const QString& line, QLatin1String key, bool taken) const
{
    if (!line.startsWith(key))
        return 0;
    const QStringView rest = QStringView(line).mid(key.size());
    // With the language "de", "info.de=Text" gives 4 + 3 = 7, so the suffix counts as part of the
    // key and stays out of the value.
    if (rest.startsWith(languageSuffix))
        return key.size() + languageSuffix.size();
    // A text in another language, such as "info.fr", is refused even while no value is taken, so
    // it never stands in for the bare key.
    return !taken && !rest.startsWith(QLatin1Char('.')) ? key.size() : 0;
}

std::pair<PackageInfo::Key, qsizetype> PackageInfo::match(const QString& line) const
{
    if (const qsizetype length =
            localizedKeyLength(line, QLatin1String("info"), description.has_value()))
        return {Key::Description, length};
    if (const qsizetype length =
            localizedKeyLength(line, QLatin1String("changes"), changes.has_value()))
        return {Key::Changes, length};
    static const std::pair<Key, QLatin1String> keys[] = {
        {Key::Version, QLatin1String("version")}, {Key::Size, QLatin1String("size")},
        {Key::Languages, QLatin1String("lng")},   {Key::File, QLatin1String("E2")},
        {Key::Screens, QLatin1String("screens")}, {Key::Hash, QLatin1String("sha256")},
        {Key::Bytes, QLatin1String("bytes")}};
    for (const auto& [key, text] : keys)
        if (line.startsWith(text))
            return {key, text.size()};
    return {Key::None, 0};
}

PackageInfo::Key PackageInfo::keyOf(const QString& line) const
{
    return match(line).first;
}

// What a "bytes" line says: the size in bytes, or none when it is not a
// non-negative integer.
static std::optional<qint64> bytesValue(const QString& value)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    return ok && number >= 0 ? std::optional<qint64>(number) : std::nullopt;
}

bool PackageInfo::addLine(const QString& line)
{
    const auto [key, keyLength] = match(line);
    const QString value = valueAfter(line, keyLength);
    switch (key) {
    case Key::None:
        return false;
    case Key::Description:
        description = value;
        break;
    case Key::Changes:
        changes = value;
        break;
    case Key::Version:
        version = value;
        break;
    case Key::Size:
        size = value;
        break;
    case Key::Languages:
        languages = value;
        break;
    case Key::File:
        file = value;
        break;
    case Key::Screens:
        screens = leadingInteger(value);
        break;
    case Key::Hash:
        hash = value;
        break;
    case Key::Bytes:
        // A value that is no size stores none, even over a good one from an earlier line.
        bytes = bytesValue(value);
        break;
    }
    return true;
}
