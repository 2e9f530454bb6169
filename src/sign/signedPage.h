// SPDX-License-Identifier: GPL-2.0-or-later
// A signed folder's listing or a signed package's i.nfo as one file: the
// proof that ties it to its folder's node, the hashes of the files it lets
// Bundor fetch (a package's file and screenshots), and the plain file itself.
#pragma once

#include "sign/merkleTree.h"
#include "sign/sumFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The text is
///
///     proof=STEPS            the proof, outside what it proves
///     SHA256 SIZE NAME       entries as in a sum, none or more
///     (an empty line)
///     the plain file's bytes
///
/// and the leaf's content hash covers everything after the proof line.
class SignedPage {
public:
    /// The page in text; invalid, with errorString(), when it is not one.
    static SignedPage parse(const QByteArray& text);
    /// The text of a page of body with entries and proof.
    static QByteArray toText(const MerkleTree::Proof& proof, const SumFile& entries,
                             const QByteArray& body);
    /// The content hash that entries and body give, as parse() finds it.
    static QByteArray contentSha(const SumFile& entries, const QByteArray& body);

    bool isValid() const { return error.isNull(); }
    QString errorString() const { return error; }
    const MerkleTree::Proof& proof() const { return steps; }
    const SumFile& entries() const { return files; }
    const QByteArray& body() const { return plain; }
    /// SHA-256 (32 bytes) of everything after the proof line.
    const QByteArray& contentSha() const { return sha; }

private:
    MerkleTree::Proof steps;
    SumFile files;
    QByteArray plain;
    QByteArray sha;
    QString error;
};
