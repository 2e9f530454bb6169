// SPDX-License-Identifier: GPL-2.0-or-later
#include "packageInfo.h"

#include <climits>

// Collects the fields of an information file that is fed in line by line through addLine(). The
// first key that a line begins with decides the field, valueAfter() cuts the value out, and the
// numeric fields are converted on the way. The key of the localized description is built once
// here, as "info." plus the language, for example "info.ru".
PackageInfo::PackageInfo(const QString& language) : localized(QStringLiteral("info.") + language) {}

// Accepts both spellings: "size 5 MB" gives "5 MB" once the key and one character are skipped, and
// "size = 5 MB" first leaves "= 5 MB", from which two more characters go. A bare key gives an
// empty value.
QString PackageInfo::valueAfter(const QString& line, const QString& key)
{
    QString value = line.mid(key.size() + 1);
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
    // Capped at INT_MAX + 1, so endless digits cannot overflow, yet a negated value still reaches
    // INT_MIN. Text without digits gives 0.
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        number = qMin(number * 10 + text.at(i).digitValue(), qint64(INT_MAX) + 1);
    return int(qBound(qint64(INT_MIN), negative ? -number : number, qint64(INT_MAX)));
}

bool PackageInfo::addLine(const QString& line)
{
    // The plain description only fills a gap, while the localized one below always replaces it, so
    // their order in the file does not matter.
    if (line.startsWith(QLatin1String("info")) && !line.startsWith(QLatin1String("info.")) &&
        !description) {
        description = valueAfter(line, QStringLiteral("info"));
    } else if (line.startsWith(localized)) {
        description = valueAfter(line, localized);
    } else if (line.startsWith(QLatin1String("version"))) {
        version = valueAfter(line, QStringLiteral("version"));
    } else if (line.startsWith(QLatin1String("size"))) {
        size = valueAfter(line, QStringLiteral("size"));
    } else if (line.startsWith(QLatin1String("lng"))) {
        languages = valueAfter(line, QStringLiteral("lng"));
    } else if (line.startsWith(QLatin1String("E2"))) {
        file = valueAfter(line, QStringLiteral("E2"));
    } else if (line.startsWith(QLatin1String("screens"))) {
        screens = leadingInteger(valueAfter(line, QStringLiteral("screens")));
    } else if (line.startsWith(QLatin1String("sha256"))) {
        hash = valueAfter(line, QStringLiteral("sha256"));
    } else if (line.startsWith(QLatin1String("bytes"))) {
        bool ok = false;
        const qint64 value = valueAfter(line, QStringLiteral("bytes")).trimmed().toLongLong(&ok);
        // A negative or unreadable count, such as "10 MB", leaves the size unknown.
        bytes = ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
    } else {
        return false;
    }
    return true;
}
