// SPDX-License-Identifier: GPL-2.0-or-later
// gzip, as the server's packed index E2.idx.gz uses it (zlib).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace GzipFile {

/// data packed as a gzip file, at the best compression.
QByteArray pack(const QByteArray& data);
/// The unpacked bytes of the gzip file at path, no more than maxBytes of
/// them (the rest is not unpacked at all); none when the file cannot be
/// read or is no sound gzip stream as far as unpacked.
std::optional<QByteArray> unpack(const QString& path, qint64 maxBytes);

} // namespace GzipFile
