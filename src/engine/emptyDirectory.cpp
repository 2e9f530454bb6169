// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/emptyDirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Empties folder but for its entry named spared and the files keeps holds
// to; true when it is left empty.
static bool emptyFolder(const QString& folder, const QString& spared, const KeepsFile& keeps)
{
    bool empty = true;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        const QString path = entry.filePath();
        if (!spared.isEmpty() && entry.fileName() == spared) {
            empty = false;
        } else if (entry.isDir() && !entry.isSymLink()) {
            // removeRecursively removes the links below a directory the same way.
            if (!keeps)
                QDir(path).removeRecursively();
            else if (emptyFolder(path, QString(), keeps))
                QDir().rmdir(path);
            else
                empty = false;
        } else if (keeps && keeps(path)) {
            empty = false;
        } else {
            QFile::remove(path);
        }
    }
    return empty;
}

void emptyDirectory(const QString& dir, const QString& spared, const KeepsFile& keeps)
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
    emptyFolder(path, spared, keeps);
}
