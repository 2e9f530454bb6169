// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/minisignText.h"

namespace MinisignText {

// Splits minisign's text into lines, takes the binary blob out of a two-line block, and writes
// such a block. The list that lines() gives is what blob() takes, and block() writes the same
// prefix that blob() requires.
static const QByteArray untrusted = "untrusted comment: ";

QString keyIdText(const QByteArray& keyId)
{
    // The lowest byte is stored first, so bytes 01 02 must show as 0201.
    QByteArray reversed;
    for (qsizetype i = keyId.size(); i-- > 0;)
        reversed += keyId.at(i);
    return QString::fromLatin1(reversed.toHex().toUpper());
}

QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> out = text.split('\n');
    // Text that ends with a line end splits into one extra empty piece; blank lines before it
    // stay.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    for (QByteArray& line : out)
        if (line.endsWith('\r'))
            line.chop(1);
    return out;
}

QByteArray blob(const QList<QByteArray>& lines, int size, QString* error)
{
    if (lines.size() < 2 || !lines.at(0).startsWith(untrusted)) {
        *error = QStringLiteral("no \"untrusted comment:\" line");
        return QByteArray();
    }
    // Without the abort flag the decoder would skip characters outside the alphabet.
    const auto decoded = QByteArray::fromBase64Encoding(lines.at(1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size) {
        *error = QStringLiteral("line 2 is not base64 of %1 bytes").arg(size);
        return QByteArray();
    }
    return decoded.decoded;
}

QByteArray block(const QString& comment, const QByteArray& data)
{
    return untrusted + comment.toUtf8() + '\n' + data.toBase64() + '\n';
}

} // namespace MinisignText
