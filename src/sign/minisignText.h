// SPDX-License-Identifier: GPL-2.0-or-later
// The text around minisign's binary blobs: each is one base64 line after an
// "untrusted comment: " line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace MinisignText {

/// Key ids are 8 bytes, shown as minisign shows them: the little-endian
/// number in 16 upper-case hex digits.
constexpr int KeyIdBytes = 8;
QString keyIdText(const QByteArray& keyId);

/// The blob of a public key or a signature: the algorithm's 2-byte tag, the
/// key id, then the key or the signature itself, of payloadBytes.
constexpr int TagBytes = 2;
constexpr int taggedBlobBytes(int payloadBytes)
{
    return TagBytes + KeyIdBytes + payloadBytes;
}
inline QByteArray blobKeyId(const QByteArray& blob)
{
    return blob.mid(TagBytes, KeyIdBytes);
}
inline QByteArray blobPayload(const QByteArray& blob)
{
    return blob.mid(TagBytes + KeyIdBytes);
}

/// The lines of text, each without its "\n" or "\r\n"; a last line without
/// a line end counts.
QList<QByteArray> lines(const QByteArray& text);

/// The blob of a two-line block, line 0 the comment and line 1 the base64,
/// when it decodes to exactly size bytes; else empty, with why in error.
QByteArray blob(const QList<QByteArray>& lines, int size, QString* error);

/// "untrusted comment: " + comment, then the base64 of data, each with "\n".
QByteArray block(const QString& comment, const QByteArray& data);

/// 2 bytes naming an algorithm, as the formats spell them.
inline QByteArray tag(const char (&name)[3])
{
    return QByteArray(name, 2);
}

} // namespace MinisignText
