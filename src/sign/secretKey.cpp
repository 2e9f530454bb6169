// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/secretKey.h"

#include "sign/boundedFile.h"
#include "sign/minisignText.h"
#include "sign/sodiumStart.h"

#include <QtEndian>

#include <sodium.h>

using MinisignText::KeyIdBytes;
using MinisignText::tag;

// The file's blob: "Ed", the scrypt tag or two zero bytes, "B2", the salt,
// the two limits, then (encrypted when protected) the id, the key and a
// BLAKE2b checksum of "Ed", id and key.
static constexpr int saltBytes = crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
// The default BLAKE2b length, 32 bytes. checksum() fills that many, and the sealed part ends with
// them.
static constexpr int checksumBytes = crypto_generichash_BYTES;
static constexpr int keyBytes = crypto_sign_SECRETKEYBYTES;
// Also the length of the scrypt stream, so that the XOR reaches the id, the key and the checksum
// alike.
static constexpr int sealedBytes = KeyIdBytes + keyBytes + checksumBytes;
static constexpr int kdfOffset = 2;
static constexpr int checksumTagOffset = 4;
static constexpr int saltOffset = 6;
static constexpr int opsLimitOffset = saltOffset + saltBytes;
static constexpr int limitBytes = 8;
static constexpr int memoryLimitOffset = opsLimitOffset + limitBytes;
// With the 32-byte salt, the limits start at 6 + 32 = 38 and 38 + 8 = 46, and the sealed part at
// 46 + 8 = 54.
static constexpr int headBytes = memoryLimitOffset + limitBytes;
static constexpr int blobBytes = headBytes + sealedBytes;
// Applies to read(); parse() takes text of whatever length it is given.
static constexpr qint64 maxFileBytes = 4096;

// Built from a count and a fill byte, since a literal of zero bytes would end at its first zero
// and give an empty array.
static QByteArray noKdf()
{
    return QByteArray(2, '\0');
}

// No secret goes into the hash beside the key itself, and the salt and limits lie outside it.
// unlock() tells a right passphrase from a wrong one by this sum alone.
static QByteArray checksum(const QByteArray& id, const QByteArray& secret)
{
    QByteArray sum(checksumBytes, '\0');
    const QByteArray data = tag("Ed") + id + secret;
    crypto_generichash(reinterpret_cast<unsigned char*>(sum.data()), checksumBytes,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                       nullptr, 0);
    return sum;
}

// scrypt's stream over the sealed part; empty when scrypt refuses the limits.
static QByteArray keyStream(const QByteArray& passphrase, const QByteArray& salt,
                            const SecretKey::KdfLimits& limits)
{
    QByteArray stream(sealedBytes, '\0');
    // Zero means success. The cast to size_t loses nothing for limits that passed parse(), which
    // caps the memory at 1 GiB.
    if (crypto_pwhash_scryptsalsa208sha256(reinterpret_cast<unsigned char*>(stream.data()),
                                           stream.size(), passphrase.constData(), passphrase.size(),
                                           reinterpret_cast<const unsigned char*>(salt.constData()),
                                           limits.ops, size_t(limits.memory)) != 0)
        return QByteArray();
    return stream;
}

// XOR undoes itself, so toText() encrypts and unlock() decrypts with the same call: 0x5A ^ 0x3C =
// 0x66, and 0x66 ^ 0x3C = 0x5A. The stream must be at least as long as data.
static QByteArray xored(QByteArray data, const QByteArray& stream)
{
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data.at(i) ^ stream.at(i));
    return data;
}

SecretKey::KdfLimits SecretKey::sensitiveLimits()
{
    return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE,
            crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE};
}

// data() on a shared array would first detach it, and the wipe would then hit a fresh copy; hence
// the isDetached() test.
SecretKey::~SecretKey()
{
    // The last copy wipes the bytes the copies shared.
    if (!secret.isEmpty() && secret.isDetached())
        sodium_memzero(secret.data(), size_t(secret.size()));
}

SecretKey SecretKey::generate()
{
    // The key returned here has no secret and so is invalid, but it carries no error text.
    if (!sodiumStarted())
        return SecretKey();
    SecretKey key;
    key.id.resize(KeyIdBytes);
    // The id is random, not derived from the key, so it has to be stored and passed along with it.
    randombytes_buf(key.id.data(), KeyIdBytes);
    key.secret.resize(keyBytes);
    // libsodium insists on writing the public key here too. It can be dropped, as the second half
    // of the secret key repeats it.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(publicKey, reinterpret_cast<unsigned char*>(key.secret.data()));
    return key;
}

// The little-endian 64-bit field at offset, byte by byte: the caller has
// checked the length, and a pointer read would hide that from the compiler.
static quint64 littleEndian64(const QByteArray& blob, qsizetype offset)
{
    // Starts at the highest byte: for 34 12 and six zero bytes, value is 0x12 after i = 1 and
    // 0x1234 after i = 0. The quint8 cast keeps bytes from 0x80 up from being sign-extended.
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | quint8(blob.at(offset + i));
    return value;
}

// Ends in one of three states: secret set (ready), locked set (needs unlock()), or neither, which
// isValid() reports as invalid.
SecretKey SecretKey::parse(const QByteArray& text)
{
    SecretKey key;
    if (!sodiumStarted()) {
        key.error = QStringLiteral("libsodium does not start");
        return key;
    }
    // The fixed offsets used below rely on the blob being blobBytes long.
    const QByteArray blob = MinisignText::blob(MinisignText::lines(text), blobBytes, &key.error);
    if (blob.isEmpty())
        return key;
    const QByteArray kdf = blob.mid(kdfOffset, 2);
    if (!blob.startsWith(tag("Ed")) || blob.mid(checksumTagOffset, 2) != tag("B2") ||
        (kdf != tag("Sc") && kdf != noKdf())) {
        key.error = QStringLiteral("not a minisign Ed25519 secret key");
        return key;
    }
    const QByteArray sealed = blob.mid(headBytes);
    if (kdf == noKdf()) {
        // minisign leaves the checksum of an unprotected key zero.
        const QByteArray sum = sealed.mid(KeyIdBytes + keyBytes);
        key.id = sealed.left(KeyIdBytes);
        key.secret = sealed.mid(KeyIdBytes, keyBytes);
        // An all-zero sum is accepted unchecked; another one must match. Clearing the secret on a
        // mismatch makes the key invalid, since locked is empty too.
        if (sum != QByteArray(checksumBytes, '\0') && sum != checksum(key.id, key.secret)) {
            key.error = QStringLiteral("the key's checksum does not match");
            key.secret.clear();
        }
        return key;
    }
    key.salt = blob.mid(saltOffset, saltBytes);
    // unlock() needs the limits the key was encrypted with, as others would give a different
    // stream.
    key.limits.ops = littleEndian64(blob, opsLimitOffset);
    key.limits.memory = littleEndian64(blob, memoryLimitOffset);
    // What minisign asks for at most; a file asking more would only exhaust the machine.
    if (key.limits.ops > sensitiveLimits().ops || key.limits.memory > sensitiveLimits().memory) {
        key.error = QStringLiteral("the key asks scrypt for more than minisign ever does");
        return key;
    }
    // Set last, after the limits have passed: a key refused above stays invalid because locked is
    // still empty.
    key.locked = sealed;
    return key;
}

// A failed read returns the local key with the reader's error; otherwise parse() starts a key of
// its own.
SecretKey SecretKey::read(const QString& path)
{
    SecretKey key;
    const std::optional<QByteArray> text = BoundedFile::read(path, maxFileBytes, &key.error);
    return text ? parse(*text) : key;
}

// A key that is already open gives true whatever the passphrase. After a failure locked, salt and
// limits are unchanged, so another passphrase can be tried. Until it succeeds, keyId() of a
// protected key is empty.
bool SecretKey::unlock(const QByteArray& passphrase)
{
    if (!isLocked())
        return true;
    QByteArray stream = keyStream(passphrase, salt, limits);
    if (stream.isEmpty()) {
        error = QStringLiteral("scrypt refuses the key's limits");
        return false;
    }
    QByteArray open = xored(locked, stream);
    sodium_memzero(stream.data(), size_t(stream.size()));
    const QByteArray keyPart = open.mid(KeyIdBytes, keyBytes);
    // A wrong passphrase still decrypts to something; it shows only in the checksum not matching.
    if (open.mid(KeyIdBytes + keyBytes) != checksum(open.left(KeyIdBytes), keyPart)) {
        sodium_memzero(open.data(), open.size());
        error = QStringLiteral("wrong passphrase");
        return false;
    }
    // left() and mid() made copies, so wiping open below does not touch id or secret.
    id = open.left(KeyIdBytes);
    secret = keyPart;
    sodium_memzero(open.data(), open.size());
    return true;
}

QByteArray SecretKey::toText(const QByteArray& passphrase, const KdfLimits& kdfLimits) const
{
    if (isLocked())
        return QByteArray();
    // Both branches must fill the 54 bytes of the head: 2 + 2 + 2, then 48 for salt and limits,
    // zero when unprotected.
    QByteArray head = tag("Ed");
    QByteArray sealed = id + secret;
    if (passphrase.isEmpty()) {
        // As minisign writes an unprotected key: no salt, limits or checksum.
        head += noKdf() + tag("B2") + QByteArray(headBytes - saltOffset, '\0');
        sealed += QByteArray(checksumBytes, '\0');
        return MinisignText::block(QStringLiteral("minisign unprotected secret key"),
                                   head + sealed);
    }
    // A fresh salt for each call, so the same key and passphrase give a different text every time.
    QByteArray newSalt(saltBytes, '\0');
    randombytes_buf(newSalt.data(), saltBytes);
    char numbers[2 * limitBytes];
    // Little-endian on any machine, as littleEndian64() reads them back. Limits above
    // sensitiveLimits() would give a text that parse() refuses.
    qToLittleEndian<quint64>(kdfLimits.ops, numbers);
    qToLittleEndian<quint64>(kdfLimits.memory, numbers + limitBytes);
    head += tag("Sc") + tag("B2") + newSalt + QByteArray(numbers, sizeof numbers);
    // Added before the XOR, so the checksum is encrypted along with the id and key.
    sealed += checksum(id, secret);
    const QByteArray stream = keyStream(passphrase, newSalt, kdfLimits);
    if (stream.isEmpty())
        return QByteArray();
    return MinisignText::block(QStringLiteral("minisign encrypted secret key"),
                               head + xored(sealed, stream));
}

// The secret is a 32-byte seed followed by the 32-byte public key, so skipping the seed leaves the
// public half.
PublicKey SecretKey::publicKey() const
{
    if (isLocked())
        return PublicKey();
    return PublicKey(id, secret.mid(crypto_sign_SEEDBYTES));
}

// Signs the bytes as given; hashing them first, for the prehashed form, is up to the caller.
QByteArray SecretKey::sign(const QByteArray& message) const
{
    if (isLocked())
        return QByteArray();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         message.size(),
                         reinterpret_cast<const unsigned char*>(secret.constData()));
    return signature;
}
