// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/wholeFile.h"

#include <QSaveFile>

bool WholeFile::write(const QString& path, const QByteArray& data, QString& error,
                      std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && (!permissions || out.setPermissions(*permissions)) &&
        out.write(data) == data.size() && out.flush() && out.commit())
        return true;
    // Not committed, the temporary file is dropped with out.
    error = out.errorString();
    return false;
}
