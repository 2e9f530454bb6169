// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/publicKey.h"

#include <QByteArray>
#include <QString>

/// A minisign secret key, read from and written as minisign writes its key
/// files: unprotected, or encrypted with a passphrase through scrypt. The
/// key bytes are wiped when the object goes.
class SecretKey {
public:
    /// What scrypt may spend on a passphrase: minisign's own choice by default.
    struct KdfLimits {
        quint64 ops;
        quint64 memory;
    };
    static KdfLimits sensitiveLimits();

    SecretKey() = default;
    ~SecretKey();
    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;

    /// A new key pair with a random id.
    static SecretKey generate();
    /// The key in the text of a key file; invalid, with errorString(), when
    /// the text is not one. A protected key must be unlocked before use.
    static SecretKey parse(const QByteArray& text);
    /// The same for the file at path.
    static SecretKey read(const QString& path);

    bool isValid() const { return !locked.isEmpty() || !secret.isEmpty(); }
    QString errorString() const { return error; }
    /// True when the key waits for its passphrase.
    bool isLocked() const { return secret.isEmpty(); }
    /// Decrypts a protected key; false, with errorString(), when the
    /// passphrase is wrong.
    bool unlock(const QByteArray& passphrase);

    /// The key file's text: encrypted with passphrase, or unprotected when
    /// it is empty. Empty for a locked key.
    QByteArray toText(const QByteArray& passphrase,
                      const KdfLimits& limits = sensitiveLimits()) const;

    QByteArray keyId() const { return id; }
    /// The public half; invalid for a locked key.
    PublicKey publicKey() const;
    /// The 64-byte Ed25519 signature of message; empty for a locked key.
    QByteArray sign(const QByteArray& message) const;

private:
    QByteArray id;
    QByteArray secret; // libsodium's 64 bytes: seed and public key
    QByteArray locked; // the encrypted id, key and checksum while locked
    QByteArray salt;
    KdfLimits limits{0, 0};
    QString error;
};
