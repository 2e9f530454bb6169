// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class PublicKey;
class SecretKey;

/// A minisign signature (".minisig"): the Ed25519 signature of a message,
/// or of its BLAKE2b-512 hash in the prehashed form, the id of the key that
/// made it, a trusted comment and the global signature over both.
class Signature {
public:
    Signature() = default;

    /// The signature in the text of a ".minisig" file; invalid, with
    /// errorString(), when the text is not one.
    static Signature parse(const QByteArray& text);
    /// The same for the file at path.
    static Signature read(const QString& path);
    /// A prehashed signature of message by key (which must be unlocked).
    static Signature create(const SecretKey& key, const QByteArray& message,
                            const QByteArray& trustedComment);

    /// The ".minisig" file's text, as minisign writes it.
    QByteArray toText() const;

    bool isValid() const { return !signature.isEmpty(); }
    QString errorString() const { return error; }
    QByteArray keyId() const { return id; }
    QString keyIdText() const;
    QByteArray trustedComment() const { return comment; }

    /// True when key is the one that signed, and both the signature of
    /// message and the global signature over the trusted comment verify.
    bool verify(const PublicKey& key, const QByteArray& message) const;

private:
    QByteArray algorithm; // "ED" prehashed, "Ed" over the message itself
    QByteArray id;
    QByteArray signature;
    QByteArray comment;
    QByteArray global;
    QString error;
};
