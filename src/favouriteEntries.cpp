// SPDX-License-Identifier: GPL-2.0-or-later
#include "favouriteEntries.h"

#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "engine/globals.h"
#include "folderList.h"
#include "format/programLayout.h"
#include "menuEntries.h"
#include "resultList.h"
#include "view.h"

// Turns the highlighted row or the page shown into a Favourite and keeps or drops it, both ways
// ending in keep(). The view, list box and row lists are held by reference, so they have to
// outlive this object. The menu items are set only in offer(), from the state of that moment;
// keeping or dropping a favourite does not refresh them.
FavouriteEntries::FavouriteEntries(const QString& programDir, ZOptionsMenu& mainMenu,
                                   const View& view, const ZListBox& listBox,
                                   const FolderList& folder, const ResultList& results)
    : favourites(ProgramLayout::favouritesState(programDir)), menu(mainMenu), shown(view),
      list(listBox), folderRows(folder), resultRows(results)
{
}

void FavouriteEntries::offer()
{
    // When the view offers no favourites, row stays empty and both items below are disabled.
    const std::optional<Favourite> row = shown.offers().favourite ? highlighted() : std::nullopt;
    menu.setItemEnabled(MainMenu::AddFavourite, row && !favourites.contains(*row));
    menu.setItemEnabled(MainMenu::RemoveFavourite, row && favourites.contains(*row));
}

void FavouriteEntries::keepHighlighted(bool added)
{
    keep(highlighted(), added);
}

void FavouriteEntries::keepShown(bool added)
{
    if (shown.kind() == View::Kind::Page)
        keep(shownPage(), added);
}

bool FavouriteEntries::isShownKept() const
{
    return favourites.contains(shownPage());
}

std::optional<Favourite> FavouriteEntries::highlighted() const
{
    const int row = list.currentItem();
    // A row number means something only to the list that filled the rows, so the view's kind picks
    // which one is asked.
    if (shown.kind() == View::Kind::Results)
        return resultRows.favourite(row);
    return shown.kind() == View::Kind::Folder ? folderRows.favourite(row) : std::nullopt;
}

Favourite FavouriteEntries::shownPage() const
{
    return Favourite{server, shown.folder(), shown.package()};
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
