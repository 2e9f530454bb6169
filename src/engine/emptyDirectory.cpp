// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/emptyDirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void emptyDirectory(const QString& dir, const QString& spared)
{
    // With a trailing "/" the system would look through a link at dir.
    QString path = dir;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo top(path);
    if (!top.isDir()) {
        // A link to nothing (a card not mounted) is still the user's choice.
        if (!top.isSymLink())
            QFile::remove(path);
        QDir().mkdir(path);
        return;
    }
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (!spared.isEmpty() && entry.fileName() == spared)
            continue;
        // removeRecursively removes the links below a directory the same way.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}
