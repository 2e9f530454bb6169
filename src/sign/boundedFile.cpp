// SPDX-License-Identifier: GPL-2.0-or-later
#include "sign/boundedFile.h"

#include "format/wholeFile.h"

#include <QFile>

namespace BoundedFile {

// Only a failed open fills error; once the file is open, the result is whatever readUpTo gives,
// passed on unchanged.
std::optional<QByteArray> read(const QString& path, qint64 limit, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return WholeFile::readUpTo(file, limit);
}

} // namespace BoundedFile
