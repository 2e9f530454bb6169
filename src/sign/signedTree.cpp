// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/signedTree.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "sign/infoPackageEntry.h"
#include "sign/merkleTree.h"

#include <QFileInfo>

// Checks fetched files against the root's table, whose signature must have been verified before.
// open() ties a page to the table directly or through its proof, and a package's page then adds
// what its files and screenshots must be. expected() and the opening of a screenshot draw on these
// records, so the package's page has to be opened first. A page that is refused leaves the records
// as they were.
SignedTree::SignedTree(const SumFile& root) : table(root) {}

bool SignedTree::matches(const QByteArray& data, const SumEntry& entry)
{
    // The sizes are compared first, so data of the wrong length is not hashed. toHex() writes
    // lower case, and the entry's hash must do so too.
    return data.size() == entry.size && Sha256::of({data}).toHex() == entry.sha256;
}

bool SignedTree::fileMatches(const QString& path, const SumEntry& entry)
{
    return fileMismatch(path, entry).isEmpty();
}

QString SignedTree::fileMismatch(const QString& path, const SumEntry& entry)
{
    const QFileInfo file(path);
    // The cheap checks come first: a missing file or one of the wrong size is refused without
    // reading its contents.
    if (!file.isFile())
        return QStringLiteral("%1: not a file").arg(path);
    if (file.size() != entry.size)
        return QStringLiteral("%1: %2 bytes, not the signed %3")
            .arg(path)
            .arg(file.size())
            .arg(entry.size);
    if (fileSha256(path) != QLatin1String(entry.sha256))
        return QStringLiteral("%1: its SHA-256 is not the signed one").arg(path);
    return QString();
}

static QString parentOf(const QString& plain)
{
    // For a name with no slash lastIndexOf() gives -1, raised here to 0, so the parent is empty.
    return plain.left(std::max(qsizetype(0), plain.lastIndexOf(QLatin1Char('/'))));
}

QString SignedTree::pageError(const QString& plain, const SignedPage& page) const
{
    // Dereferenced unchecked: open() comes here only for a path that has a page place.
    const ServerLayout::PagePlace place = *ServerLayout::pagePlace(plain);
    // A small folder's pages have their hashes in the root itself.
    if (const std::optional<SumEntry> own = table.entry(plain))
        return page.proof().isEmpty() && page.contentSize() == own->size &&
                       page.contentSha().toHex() == own->sha256
                   ? QString()
                   : QStringLiteral("%1 does not match the root").arg(place.signedFile);
    const std::optional<SumEntry> node = table.entry(ServerLayout::folderKey(place.folder));
    if (!node)
        return QStringLiteral("the root has no node for %1").arg(plain);
    // The node's size is not compared, since for a node that field counts leaves, not bytes.
    return MerkleTree::fold({place.leaf, page.contentSha()}, page.proof()).toHex() == node->sha256
               ? QString()
               : QStringLiteral("%1 does not match its folder's node").arg(place.signedFile);
}

QString SignedTree::screenshotError(const QString& plain, const SignedPage& page) const
{
    // signedFile() has already found this parent in screens, so value() gives a real node. The
    // parent is never empty here, and the leaf starts after its slash: "a/b/c/1.png" has the
    // parent "a/b/c", 5 characters, and the leaf "1.png" from position 6. The copy must have no
    // entries, as a screenshot vouches for no other file.
    const SumEntry node = screens.value(parentOf(plain));
    const QString leaf = plain.mid(parentOf(plain).size() + 1);
    return page.entries().entries().isEmpty() &&
                   MerkleTree::fold({leaf, page.contentSha()}, page.proof()).toHex() == node.sha256
               ? QString()
               : QStringLiteral("%1 does not match its package's page")
                     .arg(ServerLayout::signedScreenshot(plain));
}

SignedTree::Opened SignedTree::open(const QString& path, const QByteArray& data)
{
    const std::optional<QString> signedName = signedFile(path);
    if (!signedName)
        return {QByteArray(), QStringLiteral("%1 has no signed page").arg(path)};
    const QString plain = ServerLayout::normalPath(path);
    const SignedPage page = SignedPage::parse(data);
    if (!page.isValid())
        return {QByteArray(), *signedName + QStringLiteral(": ") + page.errorString()};
    const std::optional<ServerLayout::PagePlace> place = ServerLayout::pagePlace(path);
    const QString error = place ? pageError(plain, page) : screenshotError(plain, page);
    if (!error.isNull())
        return {QByteArray(), error};
    // Only a package's page gives records; the entries of a listing's page are not kept.
    if (place && place->leaf != ServerLayout::listingName()) {
        const std::optional<SumEntry> own = InfoPackageEntry::of(page.body());
        const std::optional<SumEntry> listed = own ? page.entries().entry(own->name) : std::nullopt;
        // The page would tie the package file to two contents: it is no page sign writes.
        if (listed && (listed->sha256 != own->sha256 || listed->size != own->size))
            return {QByteArray(), QStringLiteral("%1: its entry for %2 is not what its i.nfo says")
                                      .arg(place->signedFile, own->name)};
        const QString dir = parentOf(plain) + QLatin1Char('/');
        // The screenshots' entry is a node, not a file's hash, so it is kept apart and expected()
        // cannot hand it out. Its key is the folder that parentOf() gives for each screenshot.
        for (const SumEntry& entry : page.entries().entries()) {
            if (entry.name == ServerLayout::screenshotsName())
                screens.insert(dir + entry.name, entry);
            else
                files.insert(dir + entry.name, entry);
        }
        // The package file is recorded even when the page's entries do not list it, under its
        // normal path because expected() looks it up by that.
        if (own)
            files.insert(ServerLayout::normalPath(dir + own->name), *own);
    }
    if (place)
        pages.insert(plain, page.contentSha());
    return {page.body(), QString()};
}

// The answer for a screenshot depends on what was opened: there is none until its package's page
// has held.
std::optional<QString> SignedTree::signedFile(const QString& path) const
{
    if (const std::optional<ServerLayout::PagePlace> place = ServerLayout::pagePlace(path))
        return place->signedFile;
    const QString plain = ServerLayout::normalPath(path);
    if (!plain.isNull() && screens.contains(parentOf(plain)))
        return ServerLayout::signedScreenshot(plain);
    return std::nullopt;
}

SignedTree::Expected SignedTree::expected(const QString& path) const
{
    const QString plain = ServerLayout::normalPath(path);
    // A file with a signed form is refused here, so that it goes through open() and its proof is
    // checked.
    if (plain.isNull() || signedFile(path))
        return {std::nullopt, QStringLiteral("%1 is no file fetched as it is").arg(path)};
    const auto found = files.constFind(plain);
    if (found != files.cend())
        return {*found, QString()};
    // Only files at the root are listed there; the root's node is under its signed listing's name.
    if (!plain.contains(QLatin1Char('/')) && plain != ServerLayout::folderKey(QString()))
        if (const std::optional<SumEntry> entry = table.entry(plain))
            return {entry, QString()};
    return {std::nullopt, QStringLiteral("no page opened lists %1").arg(plain)};
}

QString SignedTree::pageHash(const QString& path) const
{
    if (!ServerLayout::pagePlace(path))
        return QString();
    const QString plain = ServerLayout::normalPath(path);
    const auto opened = pages.constFind(plain);
    if (opened != pages.cend())
        return QString::fromLatin1(opened->toHex());
    // Before the page is opened only a small folder's page has a hash to give. With a folder's
    // node alone the result stays empty, as the node is not the page's own hash.
    const std::optional<SumEntry> own = table.entry(plain);
    return own ? QString::fromLatin1(own->sha256) : QString();
}
