// SPDX-License-Identifier: GPL-2.0-or-later
#include "resultList.h"

#include "engine/catalog.h"
#include "engine/globals.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"

#include <QHash>
#include <QPixmap>

// Fills a results view and later answers which package a row stands for. show() keeps the packages
// in the order it appends them, so a row number in the view is an index into rows. The lookups
// rely on that: the view must not be sorted or changed apart from show().
void ResultList::show(const Catalog& catalog, const QList<IndexedPackage>& packages, bool updates,
                      const Append& append)
{
    rows = packages;
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    const QPixmap installed = loadPixmap(QStringLiteral("res/img/installed.png"));
    const QPixmap update = loadPixmap(QStringLiteral("res/img/update.png"));
    // Looked up once: an index may hold 100,000 packages, in far fewer folders.
    const QSet<QString> installedDirs = catalog.installedDirs();
    // Asks the catalog once per folder, so 1,000 packages in 3 folders cost 3 calls. An empty
    // answer is stored too and not asked for again.
    QHash<QString, QSet<QString>> changedByFolder;
    for (const IndexedPackage& indexed : packages) {
        auto changed = changedByFolder.find(indexed.folder);
        if (changed == changedByFolder.end())
            changed = changedByFolder.insert(indexed.folder, catalog.changedIn(indexed.folder));
        // The marks its folder gives it; every package of Updates waits for a newer one.
        const bool isInstalled =
            installedDirs.contains(ServerLayout::packageDir(indexed.folder, indexed.name));
        // The update mark wins over the installed one, so an installed package with a change shows
        // as an update.
        append(updates || changed->contains(indexed.name) ? update
               : isInstalled                              ? installed
                                                          : package,
               indexedRow(indexed));
    }
}

std::optional<IndexedPackage> ResultList::package(int row) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows.at(row);
}

std::optional<Favourite> ResultList::favourite(int row) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    // server is not part of the list: its value is read at this call, not when show() ran.
    return Favourite{server, rows.at(row).folder, rows.at(row).name};
}

int ResultList::row(const QString& folder, const QString& name) const
{
    // Both parts are compared, since two folders may hold packages of the same name.
    for (int at = 0; at < rows.size(); ++at)
        if (rows.at(at).folder == folder && rows.at(at).name == name)
            return at;
    return -1;
}
