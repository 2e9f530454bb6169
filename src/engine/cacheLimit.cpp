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
#include <time.h>

namespace {

// What a file is to the limit.
enum class Kind {
    Page,     // counts, and goes by its use
    KeptRoot, // counts, and goes after its kept server's pages
    Stays,    // counts, never goes: the chosen server's root, the kept folder's records
    Package,  // neither counts nor goes
};

struct Place {
    Kind kind = Kind::Package;
    QString unit;   // the page, or the file itself, that it comes and goes with
    QString server; // the kept server's folder it lies in (".kept/ID/"), if any
};

// The files that come and go together: a page, its proof or signed copy, and
// the index's packed form.
struct Unit {
    Kind kind = Kind::Page;
    QStringList files;
    qint64 bytes = 0;
    qint64 lastUseNs = 0; // the latest modification time of its files
};

// The page a file of a server's tree (a path inside it) belongs to, none for
// a package file or a part.
std::optional<QString> pageOf(const QString& path)
{
    if (path == ServerLayout::packedIndexName() || path == ServerLayout::indexName())
        return ServerLayout::indexName();
    const QString proofSuffix = ServerLayout::cachedProofFile(QString());
    const QString page = path.endsWith(proofSuffix) ? path.chopped(proofSuffix.size()) : path;
    const qsizetype slash = page.lastIndexOf(QLatin1Char('/'));
    const QString name = page.mid(slash + 1);
    const QString folder = page.left(qMax(qsizetype(0), slash));
    if (name == ServerLayout::cachedListingName() || name == ServerLayout::infoName() ||
        (name.endsWith(QLatin1String(".png")) && slash > 0 &&
         folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1) == ServerLayout::screenshotsName()))
        return page;
    return std::nullopt;
}

Place placeOf(const QString& path)
{
    const QString kept = ServerLayout::keptName() + QLatin1Char('/');
    if (!path.startsWith(kept))
        return path == ServerLayout::rootName() ? Place{Kind::Stays, path, QString()}
                                                : Place{pageOf(path) ? Kind::Page : Kind::Package,
                                                        pageOf(path).value_or(path), QString()};
    const qsizetype slash = path.indexOf(QLatin1Char('/'), kept.size());
    if (slash < 0)
        return {Kind::Stays, path, QString()};
    const QString server = path.left(slash + 1);
    const QString inside = path.mid(slash + 1);
    if (inside == ServerLayout::rootName())
        return {Kind::KeptRoot, path, server};
    const std::optional<QString> page = pageOf(inside);
    return {page ? Kind::Page : Kind::Package, server + page.value_or(inside), server};
}

// Left alone when used within the last minute: a picture's decoded copy is
// found again by its modification time, and a minute is fine enough for
// the order pages go in.
constexpr qint64 usedRecentlyNs = qint64(60) * 1000000000;

void markUsed(const QString& file, qint64 lastUseNs)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (qint64(now.tv_sec) * 1000000000 + now.tv_nsec - lastUseNs < usedRecentlyNs)
        return;
    utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, 0);
}

} // namespace

CacheLimit::CacheLimit(const QString& cacheRoot, qint64 limitBytes, Spared spared)
    : root(cacheRoot), limit(limitBytes), isSpared(std::move(spared))
{
}

bool CacheLimit::counts(const QString& path)
{
    return placeOf(path).kind != Kind::Package;
}

qint64 CacheLimit::trim() const
{
    const QString top = QDir::cleanPath(root);
    QHash<QString, Unit> units;
    QHash<QString, qint64> newestOfServer; // a kept server's folder: its newest page's use
    QDirIterator walk(top, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const Place place = placeOf(walk.filePath().mid(top.size() + 1));
        if (place.kind == Kind::Package)
            continue;
        // stat itself: the time to the nanosecond, and no time zone to look up.
        struct stat status {};
        if (stat(QFile::encodeName(walk.filePath()).constData(), &status) != 0)
            continue;
        const qint64 modifiedNs =
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        Unit& unit = units[place.unit];
        unit.kind = place.kind;
        unit.files.append(walk.filePath());
        unit.bytes += status.st_size;
        unit.lastUseNs = std::max(unit.lastUseNs, modifiedNs);
        if (place.kind == Kind::Page && !place.server.isEmpty())
            newestOfServer[place.server] = std::max(newestOfServer.value(place.server), modifiedNs);
    }
    qint64 total = 0;
    QList<const Unit*> removable;
    for (auto unit = units.begin(); unit != units.end(); ++unit) {
        total += unit->bytes;
        if (unit->kind == Kind::KeptRoot) {
            const QString server = placeOf(unit.key()).server;
            unit->lastUseNs = std::max(unit->lastUseNs, newestOfServer.value(server));
            removable.append(&*unit);
        } else if (unit->kind == Kind::Page && !isSpared(unit.key())) {
            removable.append(&*unit);
        } else if (unit->kind == Kind::Page) {
            for (const QString& file : std::as_const(unit->files))
                markUsed(file, unit->lastUseNs);
        }
    }
    // Of two units used at one time the order is still the same on each run;
    // a kept root goes after the pages of its last use.
    std::sort(removable.begin(), removable.end(), [](const Unit* a, const Unit* b) {
        if (a->lastUseNs != b->lastUseNs)
            return a->lastUseNs < b->lastUseNs;
        if (a->kind != b->kind)
            return a->kind == Kind::Page;
        return a->files < b->files;
    });
    for (const Unit* unit : std::as_const(removable)) {
        if (total <= limit)
            break;
        for (const QString& file : unit->files)
            QFile::remove(file);
        total -= unit->bytes;
    }
    return total;
}
