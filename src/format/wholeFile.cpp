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

QByteArray WholeFile::readUpTo(QFile& file, qint64 limit)
{
    QByteArray data;
    // The size and one byte more, to find a file that has grown since; then
    // on in steps, for a file whose size says nothing (a pipe).
    qint64 step = file.isSequential() ? 64 * 1024 : file.size() - file.pos() + 1;
    while (data.size() < limit) {
        const QByteArray more = file.read(qBound(qint64(1), step, limit - data.size()));
        if (more.isEmpty())
            break;
        data += more;
        step = 64 * 1024;
    }
    return data;
}
