// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// A file Bundor itself writes into the cache (a signed page's plain copy,
/// an unpacked or patched index, the kept cache's marker). The cache takes a
/// file that is there as whole, so one a full disk would cut is never left.
class CachedFile {
public:
    /// Writes data as the file at path, its folders made first. False when
    /// it cannot be written whole: then no file is left at path, not even the
    /// one before (it may be older than what the step fetched), and nothing
    /// is said: the step goes on as if the file were not cached.
    static bool write(const QString& path, const QByteArray& data);
};
