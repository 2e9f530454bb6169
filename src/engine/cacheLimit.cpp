// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/cacheLimit.h"

#include "format/serverLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A page and its proof: they come and go together.
struct Page {
    QStringList files;
    qint64 bytes = 0;
    qint64 lastUseNs = 0; // the latest modification time of its files
};

// The page path names, its proof's name turned into its own.
QString pageOf(const QString& path)
{
    const QString proofSuffix = ServerLayout::cachedProofFile(QString());
    return path.endsWith(proofSuffix) ? path.chopped(proofSuffix.size()) : path;
}

void markUsed(const QString& file)
{
    utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
}

} // namespace

CacheLimit::CacheLimit(const QString& cacheRoot, qint64 limitBytes, Spared spared)
    : root(cacheRoot), limit(limitBytes), isSpared(std::move(spared))
{
}

bool CacheLimit::isPage(const QString& path)
{
    const QString page = pageOf(path);
    const qsizetype slash = page.lastIndexOf(QLatin1Char('/'));
    const QString name = page.mid(slash + 1);
    if (name == ServerLayout::cachedListingName() || name == ServerLayout::infoName())
        return true;
    if (page != path)
        return false;
    const QString folder = page.left(qMax(qsizetype(0), slash));
    if (name.endsWith(QLatin1String(".png")) &&
        folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1) == ServerLayout::screenshotsName())
        return true;
    return name == ServerLayout::indexName();
}

qint64 CacheLimit::trim() const
{
    const QString top = QDir::cleanPath(root);
    QHash<QString, Page> pages;
    QDirIterator walk(top, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QString relative = walk.filePath().mid(top.size() + 1);
        if (!isPage(relative))
            continue;
        // stat itself: the time to the nanosecond, and no time zone to look up.
        struct stat status {};
        if (stat(QFile::encodeName(walk.filePath()).constData(), &status) != 0)
            continue;
        Page& page = pages[pageOf(relative)];
        page.files.append(walk.filePath());
        page.bytes += status.st_size;
        page.lastUseNs = std::max(page.lastUseNs, qint64(status.st_mtim.tv_sec) * 1000000000 +
                                                      status.st_mtim.tv_nsec);
    }
    qint64 total = 0;
    QList<const Page*> removable;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        total += page->bytes;
        if (!isSpared(page.key()))
            removable.append(&*page);
        else
            for (const QString& file : page->files)
                markUsed(file);
    }
    // Of two pages used at one time the order is still the same on each run.
    std::sort(removable.begin(), removable.end(), [](const Page* a, const Page* b) {
        return a->lastUseNs != b->lastUseNs ? a->lastUseNs < b->lastUseNs : a->files < b->files;
    });
    for (const Page* page : std::as_const(removable)) {
        if (total <= limit)
            break;
        for (const QString& file : page->files)
            QFile::remove(file);
        total -= page->bytes;
    }
    return total;
}
