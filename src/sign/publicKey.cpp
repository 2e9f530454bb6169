// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/publicKey.h"

#include "sign/boundedFile.h"
#include "sign/minisignText.h"

#include <sodium.h>

// "Ed" + key id + key.
static constexpr int blobBytes = MinisignText::taggedBlobBytes(crypto_sign_PUBLICKEYBYTES);
// A .pub file is two short lines; anything much longer is not one.
static constexpr qint64 maxFileBytes = 4096;

PublicKey PublicKey::parse(const QByteArray& text)
{
    PublicKey key;
    const QByteArray blob = MinisignText::blob(MinisignText::lines(text), blobBytes, &key.error);
    if (blob.isEmpty())
        return key;
    if (!blob.startsWith(MinisignText::tag("Ed"))) {
        key.error = QStringLiteral("not an Ed25519 key");
        return key;
    }
    key.id = MinisignText::blobKeyId(blob);
    key.bytes = MinisignText::blobPayload(blob);
    return key;
}

PublicKey PublicKey::read(const QString& path)
{
    PublicKey key;
    const std::optional<QByteArray> text = BoundedFile::read(path, maxFileBytes, &key.error);
    return text ? parse(*text) : key;
}

QByteArray PublicKey::toText() const
{
    return MinisignText::block(QStringLiteral("minisign public key ") + keyIdText(),
                               MinisignText::tag("Ed") + id + bytes);
}

QString PublicKey::keyIdText() const
{
    return MinisignText::keyIdText(id);
}
