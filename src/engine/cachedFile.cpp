// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/cachedFile.h"

#include "engine/textHelpers.h"
#include "format/wholeFile.h"

#include <QDir>
#include <QFile>

// Makes the folders, then writes through WholeFile; when either step fails, whatever is at path is
// removed.
bool CachedFile::write(const QString& path, const QByteArray& data)
{
    QString error;
    if (QDir().mkpath(directoryPart(path)) && WholeFile::write(path, data, error))
        return true;
    QFile::remove(path);
    return false;
}
