// SPDX-License-Identifier: GPL-2.0-or-later
#include "favouriteEntries.h"

#include "ZOptionsMenu.h"
#include "format/programLayout.h"
#include "menuEntries.h"

FavouriteEntries::FavouriteEntries(const QString& programDir, ZOptionsMenu& mainMenu)
    : favourites(ProgramLayout::favouritesState(programDir)), menu(mainMenu)
{
}

void FavouriteEntries::offer(const std::optional<Favourite>& row)
{
    menu.setItemEnabled(MainMenu::AddFavourite, row && !favourites.contains(*row));
    menu.setItemEnabled(MainMenu::RemoveFavourite, row && favourites.contains(*row));
}

void FavouriteEntries::keep(const std::optional<Favourite>& row, bool added)
{
    if (!row)
        return;
    if (added)
        favourites.add(*row);
    else
        favourites.remove(*row);
}
