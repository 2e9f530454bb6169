// SPDX-License-Identifier: GPL-2.0-or-later
// A signed folder's listing, a signed package's i.nfo or a signed screenshot
// as one file: the proof that ties it to its node (none when the root holds
// its hash itself), the hashes of the files it lets Bundor fetch (a
// package's file and its screenshots' node), and the plain file itself.
#pragma once

#include "sign/merkleTree.h"
#include "sign/sumFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The text is
///
///     proof=STEPS            the proof, outside what it proves; no line when empty
///     SHA256 SIZE NAME       entries, the hash in base64url, none or more
///     (an empty line)
///     the plain file's bytes
///
/// and the content hash covers everything after the proof line.
class SignedPage {
public:
    /// The page in text; invalid, with errorString(), when it is not one.
    static SignedPage parse(const QByteArray& text);
    /// The text of a page of body with entries and proof.
    static QByteArray toText(const MerkleTree::Proof& proof, const SumFile& entries,
                             const QByteArray& body);
    /// What the content hash covers, as parse() finds it.
    static QByteArray content(const SumFile& entries, const QByteArray& body);
    static QByteArray contentSha(const SumFile& entries, const QByteArray& body);

    bool isValid() const { return error.isNull(); }
    QString errorString() const { return error; }
    const MerkleTree::Proof& proof() const { return steps; }
    const SumFile& entries() const { return files; }
    const QByteArray& body() const { return plain; }
    /// SHA-256 (32 bytes) of everything after the proof line, and its size.
    const QByteArray& contentSha() const { return sha; }
    qint64 contentSize() const { return covered; }

private:
    bool parseEntries(QByteArrayView text);

    MerkleTree::Proof steps;
    SumFile files;
    QByteArray plain;
    QByteArray sha;
    qint64 covered = 0;
    QString error;
};
