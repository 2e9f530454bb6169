// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/favourites.h"

#include <QString>

#include <optional>

class ZOptionsMenu;

/// The favourites kept in the program directory's state file, and the main
/// menu's Add to favourites and Remove from favourites for the highlighted
/// folder or package row, offered as it is kept.
class FavouriteEntries {
public:
    /// The favourites of programDir, offered in menu.
    FavouriteEntries(const QString& programDir, ZOptionsMenu& menu);

    const Favourites& kept() const { return favourites; }
    /// Offers Add where row is not kept, Remove where it is; neither for none.
    void offer(const std::optional<Favourite>& row);
    /// Keeps row (added) or keeps it no more; nothing for none.
    void keep(const std::optional<Favourite>& row, bool added);

private:
    Favourites favourites;
    ZOptionsMenu& menu;
};
