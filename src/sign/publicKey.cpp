// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/publicKey.h"

#include "sign/minisignText.h"

#include <QFile>

// "Ed" + key id + key.
static constexpr int keyBytes = 32;
static constexpr int blobBytes = 2 + MinisignText::KeyIdBytes + keyBytes;
// A .pub file is two short lines; anything much longer is not one.
static constexpr qint64 maxFileBytes = 4096;

PublicKey PublicKey::parse(const QByteArray& text)
{
    QString error;
    const QByteArray blob = MinisignText::blob(MinisignText::lines(text), blobBytes, &error);
    PublicKey key = fromBlob(blob);
    if (blob.isEmpty())
        key.error = error;
    return key;
}

PublicKey PublicKey::fromBase64(const QByteArray& line)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == blobBytes && decoded.decoded.toBase64() == line)
        return fromBlob(decoded.decoded);
    PublicKey key;
    key.error = QStringLiteral("not base64 of %1 bytes").arg(blobBytes);
    return key;
}

PublicKey PublicKey::fromBlob(const QByteArray& blob)
{
    PublicKey key;
    if (blob.isEmpty())
        return key;
    if (!blob.startsWith(MinisignText::tag("Ed"))) {
        key.error = QStringLiteral("not an Ed25519 key");
        return key;
    }
    key.id = blob.mid(2, MinisignText::KeyIdBytes);
    key.bytes = blob.mid(2 + MinisignText::KeyIdBytes);
    return key;
}

PublicKey PublicKey::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PublicKey key;
        key.error = file.errorString();
        return key;
    }
    return parse(file.read(maxFileBytes));
}

QByteArray PublicKey::toText() const
{
    return MinisignText::block(QStringLiteral("minisign public key ") + keyIdText(),
                               MinisignText::tag("Ed") + id + bytes);
}

QByteArray PublicKey::toBase64() const
{
    return (MinisignText::tag("Ed") + id + bytes).toBase64();
}

QString PublicKey::keyIdText() const
{
    return MinisignText::keyIdText(id);
}
