// SPDX-License-Identifier: GPL-2.0-or-later
// A signed server's cached files kept from one visit to the next, so that a
// second visit costs only what changed: its new root tells which files did.
#pragma once

#include "sign/sumFile.h"

#include <QString>

class SignedTree;

/// The kept files lie in the cache's own folder ".kept", one folder a
/// server, so that they move by renaming, wherever the cache lies. No
/// server's name reaches it (isRefusedName), and nothing comes back from
/// it that the new root does not prove.
class KeptCache {
public:
    /// cacheDir: the cache, ending with "/".
    explicit KeptCache(const QString& cacheDir);

    /// The name of the folder in the cache the kept files lie in.
    static QString keptName();

    /// Marks the cache as the files of server, a signed one, checked
    /// against the E2.root that lies in it.
    void markSigned(const QString& server) const;
    /// When the cache holds a signed server's files, moves them to that
    /// server's kept folder; the cache is emptied after in any case.
    void keep() const;
    /// After server's new root was checked (tree, on its table): brings
    /// back into the cache each kept file that tree proves, unless the cache
    /// has it already: a listing or package page whose signed page, kept
    /// beside it, holds against the new root (a listed page's hash, or its
    /// proof to its folder's node), opened in tree; then each screenshot
    /// and package file the pages opened give the hash of; an index whose
    /// hash the table gives, or one unpacked from an index file the old
    /// root and the new give the same hash. The rest stays kept for this
    /// visit (take()).
    void restore(const QString& server, SignedTree& tree) const;
    /// Brings back the kept screenshot or file at file (relative) of server
    /// when tree proves it now, a page opened since restore() giving its
    /// hash. True when it lies in the cache after.
    bool take(const QString& server, const QString& file, SignedTree& tree) const;
    /// Where server's kept file at relative lies, when it is kept and was
    /// not brought back: the file of a visit before, unproven now. Empty else.
    QString keptPath(const QString& server, const QString& relative) const;
    /// The table of the E2.root kept for server, as its last visit checked
    /// it; invalid when none is kept.
    SumFile keptTable(const QString& server) const;
    /// Drops every kept file (the menu's Clear cache).
    void forgetAll() const;

private:
    QString keptDir(const QString& server) const;
    /// Brings the kept page at file (its plain file, relative) back when its
    /// signed page holds as page (the listing's or i.nfo's path on the server).
    bool restorePage(const QString& kept, const QString& file, const QString& page,
                     SignedTree& tree) const;
    /// Brings back the kept screenshot or file at file when tree proves it.
    bool restoreFile(const QString& kept, const QString& file, SignedTree& tree) const;
    bool moveBack(const QString& kept, const QString& file) const;

    QString cache;
};
