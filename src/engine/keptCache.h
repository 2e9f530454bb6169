// SPDX-License-Identifier: GPL-2.0-or-later
// A signed server's cached files kept from one visit to the next, so that a
// second visit costs only what changed: its new root tells which folders did.
#pragma once

#include <QString>

class SumFile;

/// The kept files lie in the cache's own folder ".kept", one folder a
/// server, so that they move by renaming, wherever the cache lies.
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
    /// After server's new root (its table) was checked: brings its kept
    /// files back into the cache, each one whose hash in the table is the
    /// same as before: not a listing or package page (with its package's
    /// files) whose hash changed or is gone, nor the pages of a folder whose
    /// node did, nor an index that changed, nor any file the cache has
    /// already.
    void restore(const QString& server, const SumFile& table) const;
    /// Drops every kept file (the menu's Clear cache).
    void forgetAll() const;

private:
    QString keptDir(const QString& server) const;

    QString cache;
};
