// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/treeCheck.h"

#include "format/fileHash.h"
#include "format/serverLayout.h"
#include "repo/repoTree.h"

#include <QFile>
#include <QFileInfo>

// Compares the files of a signed tree with what its signed pages or root table say, logging each
// mismatch and carrying on. file() is the general entry: it hands a path that has a signed copy to
// page() and measures the others by size and hash. Both return the bytes signing adds, so a caller
// can sum them.
QByteArray TreeCheck::readUpTo(const QString& path, qint64 size)
{
    QFile file(path);
    // A file through a link is not the tree's: read as missing.
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data = file.read(size);
    // An empty file must not look unreadable: null is kept for that case alone.
    return data.isNull() ? QByteArray("") : data;
}

TreeCheck::TreeCheck(const QString& treeRoot, const SumFile& table, RepoReport& report)
    : root(treeRoot), tree(table), log(report)
{
}

qint64 TreeCheck::page(const QString& path)
{
    const QString plain = RepoTree::filePath(root, path);
    // Dereferenced unchecked, so path must have a signed file; file() tests this before it calls
    // page().
    const QString signedFile = RepoTree::filePath(root, *tree.signedFile(path));
    const SignedTree::Opened opened = tree.open(path, readUpTo(signedFile, SumFile::MaxBytes));
    if (!opened.error.isNull())
        log.add(signedFile, opened.error);
    else if (opened.body != readUpTo(plain, SumFile::MaxBytes))
        log.add(signedFile,
                QStringLiteral("carries another file than %1").arg(QFileInfo(plain).fileName()));
    // Returned even after a problem was logged: 1,500 bytes signed and 1,200 plain give 300.
    return QFileInfo(signedFile).size() - QFileInfo(plain).size();
}

qint64 TreeCheck::file(const QString& path)
{
    if (tree.signedFile(path))
        return page(path);
    const QString file = RepoTree::filePath(root, path);
    const SignedTree::Expected expected = tree.expected(path);
    const qint64 size = QFileInfo(file).size();
    // Cheapest test first: the file is hashed only when its size already fits.
    if (!expected.entry)
        log.add(file, expected.error);
    else if (size != expected.entry->size)
        log.add(file,
                QStringLiteral("%1 bytes, its page says %2").arg(size).arg(expected.entry->size));
    else if (!hashMatches(file, QString::fromLatin1(expected.entry->sha256)))
        log.add(file, QStringLiteral("its SHA-256 does not match its page"));
    return 0;
}
