// SPDX-License-Identifier: GPL-2.0-or-later
// The download queue as it is kept between runs.
#pragma once

#include "engine/downloadQueue.h"

#include <QList>
#include <QString>

/// A package as the state file keeps it, with how far it had got: Waiting
/// (to download, or cut mid-way), Fetched (checked, its installer not run)
/// or Installing (its installer was running).
struct KeptPackage {
    QueuedPackage package;
    DownloadQueue::State state = DownloadQueue::State::Waiting;
};

/// The state file "queue.state" of the program directory: the packages that
/// wait, were cut mid-way or were fetched, one line each, in queue order.
/// Its fields, joined by joinFields(): the server, the folder, the entry's
/// name, the version, the page's sha256 (empty: none), the signed page's
/// content hash, the package file (relative to the cache), the page's bytes
/// (empty: none), the signed size and sha256 (both empty: unsigned), then
/// each URL to fetch it from. The line of a package fetched or installing
/// begins with two more fields: an empty one and the state's name, so that
/// a reader that knows no state skips it. A line that breaks this is
/// skipped and the rest kept.
class QueueFile {
public:
    /// The most entries kept, and the longest line read.
    static constexpr qsizetype MaxEntries = 200;
    static constexpr qsizetype MaxLineBytes = 8192;

    /// The packages of the file at path, their facts below cacheRoot.
    static QList<KeptPackage> read(const QString& path, const QString& cacheRoot);
    /// Replaces the file at path with packages in one step; false, said on
    /// stderr, when it cannot (the file before is then kept).
    static bool write(const QString& path, const QList<KeptPackage>& packages);

private:
    static std::optional<KeptPackage> parse(const QByteArray& line, const QString& cacheRoot);
    static QByteArray line(const KeptPackage& kept);
};
