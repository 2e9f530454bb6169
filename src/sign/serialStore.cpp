// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/serialStore.h"

#include "format/stateFile.h"

#include <QRegularExpression>

#include <algorithm>

static const QRegularExpression line(QStringLiteral("^([0-9A-F]{16}) ([1-9][0-9]{0,17}) (.+)$"));

SerialStore::SerialStore(const QString& path) : file(path)
{
    StateFile::read(path, MaxBytes, [this](const QByteArray& text) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            return false;
        // Of two lines for one key and repository the higher serial holds.
        const QString k = key(match.captured(1), match.captured(3));
        serials.insert(k, std::max(serials.value(k, 0), match.captured(2).toLongLong()));
        return true;
    });
}

QString SerialStore::key(const QString& keyId, const QString& repository)
{
    return keyId + QLatin1Char(' ') + repository;
}

qint64 SerialStore::highest(const QString& keyId, const QString& repository) const
{
    return serials.value(key(keyId, repository), 0);
}

qint64 SerialStore::newest() const
{
    qint64 newest = 0;
    for (const qint64 serial : serials)
        newest = std::max(newest, serial);
    return newest;
}

bool SerialStore::raise(const QString& keyId, const QString& repository, qint64 serial)
{
    if (serial <= highest(keyId, repository))
        return true;
    serials.insert(key(keyId, repository), serial);
    QStringList keys = serials.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray data;
    for (const QString& k : std::as_const(keys))
        data += (k.left(16) + QLatin1Char(' ') + QString::number(serials.value(k)) + k.mid(16))
                    .toUtf8() +
                '\n';
    return StateFile::write(file, data);
}
