// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace BoundedFile {

/// At most limit bytes from the start of the file at path: a file longer than
/// its format allows is never read whole. Nothing, with why in *error (when
/// given), when the file cannot be opened.
std::optional<QByteArray> read(const QString& path, qint64 limit, QString* error = nullptr);

} // namespace BoundedFile
