// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signedTree.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "sign/merkleTree.h"
#include "sign/signedPage.h"

#include <QCryptographicHash>
#include <QFileInfo>

// Checks the files of a tree against the root's table. open() proves a signed page to its folder's
// node, then stores the page's content hash and, unless the page is a listing, the entries it
// carries. expected() looks in those entries first and in the table after, so a package's page
// must be opened before its files are asked for. A page that fails a check leaves the stored state
// as it was.
SignedTree::SignedTree(const SumFile& root) : table(root) {}

bool SignedTree::matches(const QByteArray& data, const SumEntry& entry)
{
    // The size is compared first, so data of another length is refused without being hashed.
    return data.size() == entry.size &&
           QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() == entry.sha256;
}

bool SignedTree::fileMatches(const QString& path, const SumEntry& entry)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() == entry.size &&
           fileSha256(path) == QLatin1String(entry.sha256);
}

SignedTree::Opened SignedTree::open(const QString& path, const QByteArray& data)
{
    const std::optional<ServerLayout::PagePlace> place = ServerLayout::pagePlace(path);
    if (!place)
        return {QByteArray(), QStringLiteral("%1 has no signed page").arg(path)};
    const std::optional<SumEntry> node = table.entry(ServerLayout::folderKey(place->folder));
    if (!node)
        return {QByteArray(), QStringLiteral("the root has no node for %1")
                                  .arg(ServerLayout::folderKey(place->folder))};
    const SignedPage page = SignedPage::parse(data);
    if (!page.isValid())
        return {QByteArray(), place->signedFile + QStringLiteral(": ") + page.errorString()};
    // The proof counts only for this leaf name and this folder: both come from path, not from the
    // page.
    if (MerkleTree::fold({place->leaf, page.contentSha()}, page.proof()).toHex() != node->sha256)
        return {QByteArray(),
                QStringLiteral("%1 does not match its folder's node").arg(place->signedFile)};
    const QString plain = ServerLayout::normalPath(path);
    if (place->leaf != ServerLayout::listingName()) {
        // For "a/b/i.nfo" dir is "a/b/", so an entry "x" is stored as "a/b/x". Without a slash
        // lastIndexOf() gives -1 and dir is empty.
        const QString dir = plain.left(plain.lastIndexOf(QLatin1Char('/')) + 1);
        for (const SumEntry& entry : page.entries().entries())
            files.insert(dir + entry.name, entry);
    }
    pages.insert(plain, page.contentSha());
    return {page.body(), QString()};
}

SignedTree::Expected SignedTree::expected(const QString& path) const
{
    const QString plain = ServerLayout::normalPath(path);
    // Paths that have a signed page are refused here, since open() is what checks them.
    if (plain.isNull() || ServerLayout::pagePlace(path))
        return {std::nullopt, QStringLiteral("%1 is no file fetched as it is").arg(path)};
    const auto found = files.constFind(plain);
    if (found != files.cend())
        return {*found, QString()};
    // Only files at the root are listed there; a folder's node is under its listing's name.
    if (!plain.contains(QLatin1Char('/')))
        if (const std::optional<SumEntry> entry = table.entry(plain))
            return {entry, QString()};
    return {std::nullopt, QStringLiteral("no page opened lists %1").arg(plain)};
}

QString SignedTree::pageHash(const QString& path) const
{
    return QString::fromLatin1(pages.value(ServerLayout::normalPath(path)).toHex());
}
