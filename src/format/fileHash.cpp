// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/fileHash.h"

#include "format/sha256.h"

#include <QFile>

#include <algorithm>

// Hashes a file's contents and compares the result with a hash given as text; a null string stands
// for a file that could not be opened or hashed.
QString fileSha256(const QString& path)
{
    QFile file(path);
    const std::optional<QByteArray> hash =
        file.open(QIODevice::ReadOnly) ? Sha256::ofDevice(file) : std::nullopt;
    return hash ? QString::fromLatin1(hash->toHex()) : QString();
}

bool hashMatches(const QString& path, const QString& expected)
{
    const QString actual = fileSha256(path);
    // The null test comes first because a null string compares equal to an empty one: an
    // unreadable file would otherwise match an empty expected.
    return !actual.isNull() && actual.compare(expected.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isSha256Text(QStringView text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}
