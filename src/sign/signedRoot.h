// SPDX-License-Identifier: GPL-2.0-or-later
// A signed tree's root, E2.root, in one file: the signature, then what it
// signs: the header and the table of every folder's node, and the root's
// own listing.
#pragma once

#include "sign/sumFile.h"

#include <QByteArray>
#include <QString>

/// The text is
///
///     the four lines of a minisign signature of all that follows
///     repository=... serial=... expires=... mirror=...   (the header)
///     NODE LEAVES FOLDER/E2.list   a folder's node, for each folder
///     SHA256 SIZE E2.idx           a file fetched as it is: its hash
///     (an empty line)
///     the root's E2.list
class SignedRoot {
public:
    /// A signature with a long trusted comment, a table of many folders.
    static constexpr qint64 MaxBytes = SumFile::MaxBytes + 16 * 1024;

    /// Splits text; invalid when it has no four lines and an empty line after.
    static SignedRoot split(const QByteArray& text);
    /// The file of table and listing, signed with signature (the text of a
    /// ".minisig" over signedPart()).
    static QByteArray join(const QByteArray& signature, const QByteArray& signedPart);
    /// What the signature covers: the table's text, an empty line, the listing.
    static QByteArray signedPart(const QByteArray& table, const QByteArray& listing);

    bool isValid() const { return !signedBytes.isNull(); }
    const QByteArray& signature() const { return sig; }
    const QByteArray& signedText() const { return signedBytes; }
    /// Of signedText(): the table's text, up to the empty line (null when
    /// there is none), and the root listing after it.
    static QByteArray tableOf(const QByteArray& signedText);
    static QByteArray listingOf(const QByteArray& signedText);

private:
    QByteArray sig;
    QByteArray signedBytes;
};
