// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/serialStore.h"

#include "format/stateFile.h"

#include <QRegularExpression>

#include <algorithm>

// A line as Bundor writes it, or one of a serial per key as earlier versions
// did (the key id first). A serial has at most 15 digits, so a key id never
// passes for one.
static const QRegularExpression line(QStringLiteral("^(?:[0-9A-F]{16} )?([1-9][0-9]{0,14}) (.+)$"));

SerialStore::SerialStore(const QString& path) : file(path)
{
    StateFile::read(path, MaxBytes, [this](const QByteArray& text) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            return false;
        // Of two lines for one repository, by one key or by several, the higher serial holds.
        const QString repository = match.captured(2);
        const qint64 serial = match.captured(1).toLongLong();
        serials.insert(repository, std::max(serials.value(repository, 0), serial));
        return true;
    });
}

qint64 SerialStore::highest(const QString& repository) const
{
    return serials.value(repository, 0);
}

qint64 SerialStore::newest() const
{
    qint64 newest = 0;
    for (const qint64 serial : serials)
        newest = std::max(newest, serial);
    return newest;
}

bool SerialStore::raise(const QString& repository, qint64 serial)
{
    if (serial > MaxSerial)
        return false;
    if (serial <= highest(repository))
        return true;
    serials.insert(repository, serial);
    QStringList repositories = serials.keys();
    std::sort(repositories.begin(), repositories.end());
    QByteArray data;
    for (const QString& name : std::as_const(repositories))
        data += QByteArray::number(serials.value(name)) + ' ' + name.toUtf8() + '\n';
    return StateFile::write(file, data);
}
