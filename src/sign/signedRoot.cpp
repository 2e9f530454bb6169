// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signedRoot.h"

// Cuts a signed root's text into its four signature lines and the bytes they cover, and joins such
// parts again. split() refuses a rest without an empty line, so tableOf() and listingOf() can both
// cut its result there.
static constexpr int signatureLines = 4;

SignedRoot SignedRoot::split(const QByteArray& text)
{
    SignedRoot root;
    qsizetype end = -1;
    for (int line = 0; line < signatureLines; ++line) {
        end = text.indexOf('\n', end + 1);
        if (end < 0)
            return root;
    }
    const QByteArray rest = text.mid(end + 1);
    if (tableOf(rest).isNull())
        return root;
    root.sig = text.left(end + 1);
    root.signedBytes = rest;
    return root;
}

QByteArray SignedRoot::join(const QByteArray& signature, const QByteArray& signedPart)
{
    return signature + signedPart;
}

QByteArray SignedRoot::signedPart(const QByteArray& table, const QByteArray& listing)
{
    return table + '\n' + listing;
}

QByteArray SignedRoot::tableOf(const QByteArray& signedText)
{
    const qsizetype blank = signedText.indexOf("\n\n");
    // For "a\n\nb" blank is 1 and the table is "a\n": the table's last line keeps its line end.
    return blank < 0 ? QByteArray() : signedText.left(blank + 1);
}

QByteArray SignedRoot::listingOf(const QByteArray& signedText)
{
    const qsizetype blank = signedText.indexOf("\n\n");
    return blank < 0 ? QByteArray() : signedText.mid(blank + 2);
}
