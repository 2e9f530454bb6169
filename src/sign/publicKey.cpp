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
    QString error;
    const QByteArray blob = MinisignText::blob(MinisignText::lines(text), blobBytes, &error);
    // A blob that could not be read is empty and gives an invalid key without a reason, so the one
    // from blob() is copied in below. A wrong tag keeps the reason fromBlob() set.
    PublicKey key = fromBlob(blob);
    if (blob.isEmpty())
        key.error = error;
    return key;
}

PublicKey PublicKey::fromBase64(const QByteArray& line)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    // 2 bytes of tag, 8 of id and 32 of key make 42, or 56 characters without padding; the line
    // must equal that encoding exactly.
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
    // No length is checked here: both callers pass either 42 bytes or none.
    key.id = MinisignText::blobKeyId(blob);
    key.bytes = MinisignText::blobPayload(blob);
    return key;
}

PublicKey PublicKey::read(const QString& path)
{
    PublicKey key;
    // When the file cannot be opened, this key carries the reason out; otherwise parse() supplies
    // the key and its error.
    const std::optional<QByteArray> text = BoundedFile::read(path, maxFileBytes, &key.error);
    return text ? parse(*text) : key;
}

QByteArray PublicKey::toText() const
{
    return MinisignText::block(QStringLiteral("minisign public key ") + keyIdText(),
                               MinisignText::tag("Ed") + id + bytes);
}

QByteArray PublicKey::toBase64() const
{
    // The order must match how fromBlob() cuts the blob, since pinned keys are written with this
    // and read back by fromBase64().
    return (MinisignText::tag("Ed") + id + bytes).toBase64();
}

QString PublicKey::keyIdText() const
{
    return MinisignText::keyIdText(id);
}
