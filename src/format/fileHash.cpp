// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/fileHash.h"

#include <QCryptographicHash>
#include <QFile>

// Streams a file through SHA-256 and compares its hex digest with an expected one; the null string
// of a failed read matches nothing, not even an empty expected value.
QString fileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool hashMatches(const QString& path, const QString& expected)
{
    const QString actual = fileSha256(path);
    return !actual.isNull() && actual.compare(expected.trimmed(), Qt::CaseInsensitive) == 0;
}
