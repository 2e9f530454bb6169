// SPDX-License-Identifier: GPL-2.0-or-later
// The hash tree over one folder's signed files: its listing and its
// packages' pages, so that each file proves itself to the folder's node
// with a path of about log2(entries) hashes instead of one hash a child.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class MerkleTree {
public:
    /// One hash on the way up: the sibling's, and on which side it lies.
    struct Step {
        bool siblingLeft = false;
        QByteArray sibling; ///< 32 bytes
    };
    using Proof = QList<Step>;

    /// A leaf: the file's name in its folder with the SHA-256 of its signed
    /// content, so that one file's proof never serves for another name.
    struct Leaf {
        QString name;
        QByteArray contentSha; ///< 32 bytes
    };

    /// The tree over leaves (in any order: they are sorted by the bytes of
    /// their names); names must differ.
    explicit MerkleTree(QList<Leaf> leaves);

    /// The folder's node: the hash at the top (32 bytes).
    QByteArray root() const { return levels.last().first(); }
    int size() const { return int(sorted.size()); }
    /// The proof of the leaf called name; none when there is no such leaf.
    std::optional<Proof> proof(const QString& name) const;

    static QByteArray leafHash(const Leaf& leaf);
    /// The top that leaf and proof lead to.
    static QByteArray fold(const Leaf& leaf, const Proof& proof);

    /// A proof in text: each step "l" or "r" and the sibling in base64url
    /// without padding (43 characters).
    static QByteArray proofText(const Proof& proof);
    /// The proof in text; none when the text is not one, or deeper than
    /// any folder Bundor shows could need.
    static std::optional<Proof> parseProof(const QByteArray& text);
    /// A hash in text, as a proof writes it: base64url without padding.
    static QByteArray hashText(const QByteArray& hash);
    /// The 32 bytes of a hash's text; none unless it is written as
    /// hashText() writes it.
    static std::optional<QByteArray> parseHash(QByteArrayView text);
    static constexpr qsizetype HashChars = 43;

private:
    QList<Leaf> sorted;
    QList<QList<QByteArray>> levels; // leaf hashes first, the root's level last
};
