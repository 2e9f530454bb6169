// SPDX-License-Identifier: GPL-2.0-or-later
// The cache held within CacheMiB, the least recently used pages going first.
#pragma once

#include <QString>

#include <functional>

/// Every file below the cache counts, its kept folder included, but the
/// package files and the parts of downloads, which follow rules of their
/// own: they neither count nor go. The files that may go are the pages:
/// listings, information files, screenshots and the index, each with its
/// proof or signed copy (and the index with its packed form) as one, and a
/// kept server's root. A page's last use is its modification time: a fetch
/// sets it, trim() sets it on the pages the screen shows (unless set within
/// the last minute), and a move to or from the kept folder keeps it; a kept
/// root counts as used with its server's newest page, so it goes after
/// them. The chosen server's root and the kept folder's own records count
/// and stay.
class CacheLimit {
public:
    /// Whether the page at path (below the cache, as ServerLayout::normalPath
    /// gives it: "games/chess/i.nfo", never its proof's name) must stay.
    using Spared = std::function<bool(const QString& path)>;

    /// cacheRoot ends with "/".
    CacheLimit(const QString& cacheRoot, qint64 limitBytes, Spared spared);

    /// Marks the spared pages used now, then removes the others, least
    /// recently used first, until the files that count take limitBytes at
    /// most (or only those that stay are left). The bytes they take after.
    qint64 trim() const;

    /// Whether the file at path (below the cache) counts towards the limit.
    static bool counts(const QString& path);

private:
    QString root;
    qint64 limit;
    Spared isSpared;
};
