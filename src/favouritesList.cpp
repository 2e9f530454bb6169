// SPDX-License-Identifier: GPL-2.0-or-later
#include "favouritesList.h"

#include "installedList.h"
#include "loadPixmap.h"

#include <QPixmap>

// Copies the favourites' records before appending a row for each, so a row number is an index into
// that copy. favourite() answers from it until the next show(), whatever changes in the Favourites
// meanwhile.
void FavouritesList::show(const Favourites& favourites, const Append& append)
{
    rows = favourites.records();
    const QPixmap folder = loadPixmap(QStringLiteral("res/img/folder.png"));
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    for (const Favourite& each : std::as_const(rows)) {
        // An empty name marks a folder: folder "games" reads "/games", package "a" in it
        // "games/a", and package "a" with an empty folder just "a".
        const QString path = each.name.isEmpty()     ? QLatin1Char('/') + each.folder
                             : each.folder.isEmpty() ? each.name
                                                     : each.folder + QLatin1Char('/') + each.name;
        append(each.name.isEmpty() ? folder : package,
               path + QStringLiteral(" @ ") + InstalledList::serverText(each.server));
    }
}

std::optional<Favourite> FavouritesList::favourite(int row) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows.at(row);
}
