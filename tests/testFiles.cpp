// SPDX-License-Identifier: GPL-2.0-or-later
#include "testFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Opening truncates an older file, and a short write counts as failure like a failed open.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}
