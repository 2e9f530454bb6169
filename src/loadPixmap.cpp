// SPDX-License-Identifier: GPL-2.0-or-later
#include "loadPixmap.h"
#include "engine/globals.h"

#include <QPixmap>
#include <QPixmapCache>

QPixmap loadPixmap(const QString& file)
{
    const QString path = prog_dir + file;
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}
