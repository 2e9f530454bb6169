// SPDX-License-Identifier: GPL-2.0-or-later
#include "favouritesView.h"

#include "serverVisit.h"
#include "view.h"

// Lists the favourites through the screen's callbacks and opens a chosen one in two steps: its
// server first, then its folder or page.
FavouritesView::FavouritesView(const Favourites& favourites, const QString& viewTitle,
                               const View& view, ServerVisit& serverVisit, ListScreen listScreen)
    : kept(favourites), title(viewTitle), shown(view), visit(serverVisit),
      screen(std::move(listScreen))
{
}

void FavouritesView::show(const View& next)
{
    screen.showRows(next, title, [this] { rows.show(kept, screen.append); });
}

void FavouritesView::open(int row)
{
    const std::optional<Favourite> favourite = rows.favourite(row);
    if (!favourite)
        return;
    // The favourite and the view are captured by value, so later changes to rows or shown do not
    // alter what opens; this object itself must still exist then.
    visit.openOn(favourite->server, [this, chosen = *favourite, from = shown] {
        if (chosen.name.isEmpty())
            screen.openFolder(chosen.folder);
        else
            screen.openPage(from.page(chosen.folder, chosen.name));
    });
}
