// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// A minisign public key: an Ed25519 key and the 8-byte id that signatures
/// name it by, read from and written as a ".pub" file.
class PublicKey {
public:
    PublicKey() = default;
    PublicKey(const QByteArray& keyId, const QByteArray& key) : id(keyId), bytes(key) {}

    /// The key in the text of a ".pub" file; invalid, with errorString(),
    /// when the text is not one.
    static PublicKey parse(const QByteArray& text);
    /// The same for the file at path.
    static PublicKey read(const QString& path);
    /// The key in the base64 line of a ".pub" file (its second), written
    /// as toBase64() writes it.
    static PublicKey fromBase64(const QByteArray& line);

    /// The ".pub" file's text, as minisign writes it.
    QByteArray toText() const;
    /// The base64 line of the ".pub" file.
    QByteArray toBase64() const;

    bool isValid() const { return !bytes.isEmpty(); }
    QString errorString() const { return error; }
    QByteArray keyId() const { return id; }
    /// The id as minisign prints it, "38C7FEE4C6EC5F96".
    QString keyIdText() const;
    /// The 32 bytes of the Ed25519 key.
    QByteArray key() const { return bytes; }

private:
    static PublicKey fromBlob(const QByteArray& blob);

    QByteArray id;
    QByteArray bytes;
    QString error;
};
