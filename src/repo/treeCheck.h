// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"
#include "sign/signedTree.h"

#include <QString>

/// The checks of one signed tree on disk, file by file, reported as
/// "file: message".
class TreeCheck {
public:
    TreeCheck(const QString& treeRoot, const SumFile& table, RepoReport& report);

    /// Checks the signed page of the plain listing or i.nfo at path, and
    /// that it carries that file; the bytes the page adds to it.
    qint64 page(const QString& path);
    /// Checks a file of a package or the root: a screenshot's signed copy
    /// as a page (the bytes it adds), any other file, fetched as it is,
    /// against its page or the root's table (none added).
    qint64 file(const QString& path);

    /// The file at path, up to size bytes; null when it cannot be read.
    static QByteArray readUpTo(const QString& path, qint64 size);

private:
    QString root;
    SignedTree tree;
    RepoReport& log;
};
