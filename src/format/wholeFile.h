// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <optional>

/// The one writer of a file that is either written whole or not at all:
/// QSaveFile's commit() flushes without looking at the outcome and renames
/// a file a full disk cut over the whole one, so every write and the flush
/// are checked first. It says nothing itself: each caller reports in its
/// own way.
class WholeFile {
public:
    /// Replaces the file at path with data in one step, with permissions
    /// when given (else the file before's, or the default). False when any
    /// step fails, error then saying why; the file before is kept whole and
    /// no temporary file is left.
    static bool write(const QString& path, const QByteArray& data, QString& error,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    /// At most limit bytes of the open file from where it stands, read into
    /// a buffer of the file's own size: QIODevice::read(limit) allocates
    /// the whole limit first (32 MiB for a signed page), whatever the file holds.
    static QByteArray readUpTo(QFile& file, qint64 limit);
};
