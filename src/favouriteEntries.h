// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/favourites.h"

#include <QString>

#include <optional>

class FolderList;
class ResultList;
class View;
class ZListBox;
class ZOptionsMenu;

/// The favourites kept in the program directory's state file, and the main
/// menu's Add to favourites and Remove from favourites for the highlighted
/// folder or package row, offered as it is kept; the package page's the same.
class FavouriteEntries {
public:
    /// The favourites of programDir, offered in menu for the rows of list
    /// as folder and results list them, in shown (the window's view).
    FavouriteEntries(const QString& programDir, ZOptionsMenu& menu, const View& shown,
                     const ZListBox& list, const FolderList& folder, const ResultList& results);

    const Favourites& kept() const { return favourites; }
    /// Offers Add where the highlighted row is not kept, Remove where it
    /// is; neither where the view offers no favourites.
    void offer();
    /// Keeps the highlighted row (added) or keeps it no more.
    void keepHighlighted(bool added);
    /// Keeps the package of the page shown (added) or keeps it no more.
    void keepShown(bool added);
    /// Whether the package of the page shown is kept.
    bool isShownKept() const;

private:
    /// The highlighted folder or package of a folder or results; none else.
    std::optional<Favourite> highlighted() const;
    /// The package of the page shown.
    Favourite shownPage() const;
    /// Keeps row (added) or keeps it no more; nothing for none.
    void keep(const std::optional<Favourite>& row, bool added);

    Favourites favourites;
    ZOptionsMenu& menu;
    const View& shown;
    const ZListBox& list;
    const FolderList& folderRows;
    const ResultList& resultRows;
};
