// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/serialStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

static const QRegularExpression line(QStringLiteral("^([0-9A-F]{16}) ([1-9][0-9]{0,17}) (.+)$"));

SerialStore::SerialStore(const QString& path) : file(path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.read(MaxBytes + 1);
    if (data.size() > MaxBytes || (!data.isEmpty() && !data.endsWith('\n')))
        return;
    QList<QByteArray> lines = data.split('\n');
    lines.removeLast();
    QHash<QString, qint64> read;
    for (const QByteArray& text : std::as_const(lines)) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            return;
        read.insert(key(match.captured(1), match.captured(3)), match.captured(2).toLongLong());
    }
    serials = read;
}

QString SerialStore::key(const QString& keyId, const QString& repository)
{
    return keyId + QLatin1Char(' ') + repository;
}

qint64 SerialStore::highest(const QString& keyId, const QString& repository) const
{
    return serials.value(key(keyId, repository), 0);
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
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit())
        return true;
    error = out.errorString();
    return false;
}
