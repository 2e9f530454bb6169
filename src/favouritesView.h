// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "favouritesList.h"
#include "listScreen.h"

class ServerVisit;
class View;

/// The Favourites view: the favourites kept listed as its rows, and a row
/// selected opened on its own server, a folder or a package's page.
class FavouritesView {
public:
    /// Lists kept titled title over shown (the window's view), entering
    /// another server by visit.
    FavouritesView(const Favourites& kept, const QString& title, const View& shown,
                   ServerVisit& visit, ListScreen screen);

    /// Lists the favourites as the Favourites view next.
    void show(const View& next);
    /// Opens the favourite of row.
    void open(int row);

private:
    const Favourites& kept;
    const QString& title;
    const View& shown;
    ServerVisit& visit;
    ListScreen screen;
    FavouritesList rows;
};
