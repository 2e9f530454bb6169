// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sign/signedPage.h"
#include "sign/sumFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

/// A signed tree below a root whose signature was checked: each listing and
/// i.nfo comes as a signed page whose content hash the root's table holds
/// (a small folder) or that proves itself to its folder's node there; a
/// screenshot comes as a signed copy that proves itself to the node its
/// package's page gives; each other file has the hash that the table (the
/// index) or its package's page gives it. Nothing is fetched here.
class SignedTree {
public:
    /// What a file must be, or why that cannot be said.
    struct Expected {
        std::optional<SumEntry> entry;
        QString error;
    };
    /// A page checked: the plain file it carries, or why it was refused.
    struct Opened {
        QByteArray body;
        QString error; ///< null when the page holds
    };

    /// table: the root's header and nodes, as its signature covers them.
    explicit SignedTree(const SumFile& table);

    /// Checks data as the signed form of the listing, i.nfo or screenshot
    /// at path (as Bundor forms it). A package page that holds gives its
    /// files' entries and its screenshots' node.
    Opened open(const QString& path, const QByteArray& data);
    /// The signed file fetched in place of path: a listing's or i.nfo's
    /// page, a screenshot's signed copy once its package's page was opened;
    /// none for a file fetched as it is.
    std::optional<QString> signedFile(const QString& path) const;
    /// What the file at path, fetched as it is, must be: from the table, or
    /// from its package's page opened before.
    Expected expected(const QString& path) const;
    /// The content hash (hex) of the page of the listing or i.nfo at path,
    /// when it was opened or the root's table holds it; empty else.
    QString pageHash(const QString& path) const;

    /// True when data is what entry says: its size and its SHA-256.
    static bool matches(const QByteArray& data, const SumEntry& entry);
    /// The same for the file at path, read as it goes, so package files of
    /// any size are checked before use.
    static bool fileMatches(const QString& path, const SumEntry& entry);
    /// Which check of fileMatches the file fails, for the log; empty when it matches.
    static QString fileMismatch(const QString& path, const SumEntry& entry);

private:
    QString pageError(const QString& plain, const SignedPage& page) const;
    QString screenshotError(const QString& plain, const SignedPage& page) const;

    SumFile table;
    QHash<QString, SumEntry> files;   // by normal path, from the pages opened
    QHash<QString, SumEntry> screens; // screenshots' nodes by their folder's normal path
    QHash<QString, QByteArray> pages; // content hashes by the plain file's normal path
};
