// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signature.h"

#include "sign/boundedFile.h"
#include "sign/minisignText.h"
#include "sign/publicKey.h"
#include "sign/secretKey.h"
#include "sign/sodiumStart.h"

#include <sodium.h>

using MinisignText::tag;

static constexpr int signatureBytes = crypto_sign_BYTES;
static constexpr int blobBytes = MinisignText::taggedBlobBytes(signatureBytes);
static const QByteArray trustedPrefix = "trusted comment: ";
// minisign's own limit for the trusted comment, and four lines around it.
static constexpr qint64 maxCommentBytes = 8192;
static constexpr qint64 maxFileBytes = maxCommentBytes + 1024;

// The longest BLAKE2b output, 64 bytes, without a key. create() and verify() must both use it, or
// prehashed signatures would not match.
static QByteArray prehash(const QByteArray& message)
{
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                       nullptr, 0);
    return hash;
}

// libsodium returns 0 for a good signature. It gets no length for signature and key, so both must
// have their full size.
static bool verified(const QByteArray& signature, const QByteArray& message, const QByteArray& key)
{
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// The fields are filled together at the end, so a failure on the way leaves signature empty and
// isValid() false.
Signature Signature::parse(const QByteArray& text)
{
    Signature sig;
    if (!sodiumStarted()) {
        sig.error = QStringLiteral("libsodium does not start");
        return sig;
    }
    const QList<QByteArray> lines = MinisignText::lines(text);
    const QByteArray blob = MinisignText::blob(lines, blobBytes, &sig.error);
    if (blob.isEmpty())
        return sig;
    const QByteArray algorithm = blob.left(MinisignText::TagBytes);
    if (algorithm != tag("ED") && algorithm != tag("Ed")) {
        sig.error = QStringLiteral("not an Ed25519 signature");
        return sig;
    }
    // The size is checked first, since at(2) and at(3) need four lines. The length limit counts
    // the prefix too.
    if (lines.size() < 4 || !lines.at(2).startsWith(trustedPrefix) ||
        lines.at(2).size() > maxCommentBytes) {
        sig.error = QStringLiteral("no \"trusted comment:\" line");
        return sig;
    }
    // Without the abort option, Qt would skip characters that are not base64 and decode the rest.
    const auto global = QByteArray::fromBase64Encoding(lines.at(3).trimmed(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!global || global.decoded.size() != signatureBytes) {
        sig.error = QStringLiteral("line 4 is not base64 of %1 bytes").arg(signatureBytes);
        return sig;
    }
    sig.algorithm = algorithm;
    sig.id = MinisignText::blobKeyId(blob);
    sig.signature = MinisignText::blobPayload(blob);
    // Not trimmed here, because the global signature covers the comment byte for byte.
    sig.comment = lines.at(2).mid(trustedPrefix.size());
    sig.global = global.decoded;
    return sig;
}

Signature Signature::read(const QString& path)
{
    Signature sig;
    const std::optional<QByteArray> text = BoundedFile::read(path, maxFileBytes, &sig.error);
    return text ? parse(*text) : sig;
}

Signature Signature::create(const SecretKey& key, const QByteArray& message,
                            const QByteArray& trustedComment)
{
    Signature sig;
    if (!sodiumStarted() || key.isLocked() || trustedComment.contains('\n')) {
        sig.error = QStringLiteral("cannot sign");
        return sig;
    }
    sig.algorithm = tag("ED");
    sig.id = key.keyId();
    sig.signature = key.sign(prehash(message));
    sig.comment = trustedComment;
    // Covers the signature bytes and then the comment, without its prefix. verify() joins them in
    // the same order; binding the two keeps a comment from being moved to another signature.
    sig.global = key.sign(sig.signature + sig.comment);
    return sig;
}

QByteArray Signature::toText() const
{
    return MinisignText::block(QStringLiteral("signature from bundor-repo secret key"),
                               algorithm + id + signature) +
           trustedPrefix + comment + '\n' + global.toBase64() + '\n';
}

QString Signature::keyIdText() const
{
    return MinisignText::keyIdText(id);
}

// The id comparison is a quick refusal and proves nothing by itself; the two checks below decide.
// create() makes only the "ED" form, but a parsed "Ed" signature is checked against the message
// itself.
bool Signature::verify(const PublicKey& key, const QByteArray& message) const
{
    if (!isValid() || !key.isValid() || key.keyId() != id)
        return false;
    const QByteArray signedPart = algorithm == tag("ED") ? prehash(message) : message;
    return verified(signature, signedPart, key.key()) &&
           verified(global, signature + comment, key.key());
}
