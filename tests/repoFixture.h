// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Copies a fixture tree, hidden entries included, so that a test may change it.
inline bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The rest keeps its leading slash: with from "/f" and to "/t", "/f/a/b" becomes "/t/a/b".
        const QString target = to + source.mid(from.size());
        // QFile::copy() does not overwrite, so a file already at the target makes the whole copy
        // fail.
        const bool copied = it.fileInfo().isDir() ? QDir().mkpath(target)
                                                  : QDir().mkpath(QFileInfo(target).path()) &&
                                                        QFile::copy(source, target);
        if (!copied)
            return false;
    }
    return true;
}

inline QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // An empty result means an empty file or one that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
