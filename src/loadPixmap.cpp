// SPDX-License-Identifier: GPL-2.0-or-later
#include "loadPixmap.h"
#include "engine/globals.h"

#include <QHash>
#include <QPixmap>

QPixmap loadPixmap(const QString& file)
{
    // Kept here rather than in QPixmapCache: the screenshots pass through
    // that one and would push the icons out, to be decoded again.
    static QHash<QString, QPixmap> loaded;
    const QString path = prog_dir + file;
    if (const auto known = loaded.constFind(path); known != loaded.cend())
        return *known;
    QPixmap pixmap;
    if (pixmap.load(path))
        loaded.insert(path, pixmap);
    return pixmap;
}
