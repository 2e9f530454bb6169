// SPDX-License-Identifier: GPL-2.0-or-later
// The cache held within CacheMiB, the least recently used pages going first.
#pragma once

#include <QString>

#include <functional>

/// The cache's pages are its listings, information files (each with the
/// signed page that proves it, as one), screenshots and the server's index,
/// wherever they lie below the cache, its kept folder included. A page's
/// last use is its modification time: a fetch sets it, trim() sets it on
/// the pages the screen shows, and a move to or from the kept folder keeps
/// it. Package files, a signed root and the kept folder's marker follow
/// rules of their own: they neither count nor go.
class CacheLimit {
public:
    /// Whether the page at path (below the cache, as ServerLayout::normalPath
    /// gives it: "games/chess/i.nfo", never its proof's name) must stay.
    using Spared = std::function<bool(const QString& path)>;

    /// cacheRoot ends with "/".
    CacheLimit(const QString& cacheRoot, qint64 limitBytes, Spared spared);

    /// Marks the spared pages used now, then removes the others, least
    /// recently used first, until the pages take limitBytes at most (or
    /// only spared ones are left). The bytes the pages take after.
    qint64 trim() const;

    /// Whether path (below the cache) is a page, or a page's proof.
    static bool isPage(const QString& path);

private:
    QString root;
    qint64 limit;
    Spared isSpared;
};
