// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/merkleTree.h"

#include "format/sha256.h"

#include <algorithm>

// Builds a binary hash tree over a folder's leaves and proves single leaves against its top. The
// constructor keeps every level, so proof() only has to pick one sibling per level, and fold()
// repeats the same hashing from a leaf upwards without needing a tree. The text functions carry
// such proofs and hashes as fixed-width base64url, and the parsers refuse whatever the writers
// would not have produced.
static constexpr int hashBytes = Sha256::Bytes;
// A listing shows 100,000 entries at most: 17 levels; a few more to spare.
static constexpr int maxDepth = 24;

// Leaves and inner nodes are hashed with different first bytes, so that no
// inner node passes for a leaf.
QByteArray MerkleTree::leafHash(const Leaf& leaf)
{
    return Sha256::of(
        {QByteArrayView("\0", 1), leaf.name.toUtf8(), QByteArrayView("\0", 1), leaf.contentSha});
}

static QByteArray nodeHash(const QByteArray& left, const QByteArray& right)
{
    // The order counts: swapped children give another hash, which is why a proof step records its
    // sibling's side.
    return Sha256::of({QByteArrayView("\1", 1), left, right});
}

MerkleTree::MerkleTree(QList<Leaf> leaves) : sorted(std::move(leaves))
{
    // Sorted by UTF-8 bytes because QString compares UTF-16 units, which puts U+10000 before
    // U+FFFD where the bytes put it after; another order would give another root.
    std::sort(sorted.begin(), sorted.end(),
              [](const Leaf& a, const Leaf& b) { return a.name.toUtf8() < b.name.toUtf8(); });
    QList<QByteArray> level;
    for (const Leaf& leaf : std::as_const(sorted))
        level.append(leafHash(leaf));
    // Without leaves the tree is one hash of no data, so root() still has a level to read.
    if (level.isEmpty())
        level.append(Sha256::of({}));
    levels.append(level);
    // An odd node out goes up as it is.
    while (levels.last().size() > 1) {
        const QList<QByteArray>& below = levels.last();
        QList<QByteArray> above;
        // Five leaves give levels of 5, 3, 2 and 1 hashes: the fifth rises unchanged twice before
        // it is paired.
        for (qsizetype i = 0; i < below.size(); i += 2)
            above.append(i + 1 < below.size() ? nodeHash(below.at(i), below.at(i + 1))
                                              : below.at(i));
        levels.append(above);
    }
}

std::optional<MerkleTree::Proof> MerkleTree::proof(const QString& name) const
{
    const auto found = std::find_if(sorted.cbegin(), sorted.cend(),
                                    [&name](const Leaf& leaf) { return leaf.name == name; });
    if (found == sorted.cend())
        return std::nullopt;
    qsizetype index = found - sorted.cbegin();
    Proof steps;
    for (qsizetype depth = 0; depth + 1 < levels.size(); ++depth, index /= 2) {
        // Flipping the lowest bit gives the other half of the pair. A node without a sibling adds
        // no step: of five leaves, index 4 finds no 5, index 2 no 3, then index 1 finds 0 on its
        // left, a proof of one step.
        const qsizetype sibling = index ^ 1;
        if (sibling < levels.at(depth).size())
            steps.append({sibling < index, levels.at(depth).at(sibling)});
    }
    return steps;
}

QByteArray MerkleTree::fold(const Leaf& leaf, const Proof& proof)
{
    QByteArray top = leafHash(leaf);
    for (const Step& step : proof)
        top = step.siblingLeft ? nodeHash(step.sibling, top) : nodeHash(top, step.sibling);
    return top;
}

// base64url without padding: a proof is most of a page's overhead, and this
// is two thirds of hex.
static constexpr auto base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray MerkleTree::hashText(const QByteArray& hash)
{
    return hash.toBase64(base64);
}

std::optional<QByteArray> MerkleTree::parseHash(QByteArrayView text)
{
    if (text.size() != HashChars)
        return std::nullopt;
    const QByteArray encoded = text.toByteArray();
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, base64 | QByteArray::AbortOnBase64DecodingErrors);
    // One spelling only: the last character's unused bits must be zero.
    if (!decoded || decoded.decoded.size() != hashBytes ||
        decoded.decoded.toBase64(base64) != encoded)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray MerkleTree::proofText(const Proof& proof)
{
    QByteArray text;
    for (const Step& step : proof)
        text += (step.siblingLeft ? 'l' : 'r') + hashText(step.sibling);
    return text;
}

std::optional<MerkleTree::Proof> MerkleTree::parseProof(const QByteArray& text)
{
    constexpr qsizetype stepChars = 1 + HashChars;
    // Each step takes 44 characters, so 24 steps end at 1056. Empty text passes as the empty
    // proof, which is what the leaf of a one-leaf tree has.
    if (text.size() % stepChars != 0 || text.size() / stepChars > maxDepth)
        return std::nullopt;
    Proof proof;
    for (qsizetype at = 0; at < text.size(); at += stepChars) {
        const char side = text.at(at);
        const std::optional<QByteArray> sibling =
            parseHash(QByteArrayView(text).sliced(at + 1, HashChars));
        if ((side != 'l' && side != 'r') || !sibling)
            return std::nullopt;
        proof.append({side == 'l', *sibling});
    }
    return proof;
}
