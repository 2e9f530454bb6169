// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The ids of the options menus' entries, one enum a menu. The screen dump
// shows them as the menu items' "id"; the end-to-end tests read them here.

namespace MainMenu {
// The main window's menu.
enum Entry : int {
    ClearCache = 0,
    Link = 1,
    Separator = 2,
    About = 3,
    Quit = 4,
    Find = 5,
    // Enabled where the server has an index.
    Updates = 6,
    // Forgets how the highlighted server was signed; on the server list alone.
    ForgetKey = 7,
    // Queues every package of the Updates list; enabled there alone.
    UpdateAll = 8,
    // Lists the download queue.
    Downloads = 9,
    // On the server list alone: a server added on the phone, the
    // highlighted one edited or deleted.
    AddServer = 10,
    EditServer = 11,
    DeleteServer = 12,
    // Lists the packages installed, of every server.
    InstalledList = 13,
    // Fetches the server's root (or root listing) again; on a server's folders alone.
    Refresh = 14,
    // Lists the packages added or changed since the visit before, when there are any.
    WhatsNew = 15,
    // Lists the favourites, of every server.
    Favourites = 16,
    // For the highlighted folder or package of a folder or results.
    AddFavourite = 17,
    RemoveFavourite = 18,
    // In the Installed list, for the highlighted package; only when RemoveLine is set.
    Remove = 19,
};
} // namespace MainMenu

namespace PageMenu {
// The package page's menu.
enum Entry : int {
    Screenshots = 0,
    Cancel = 1,
    // The package shown, added to or removed from the favourites.
    AddFavourite = 2,
    RemoveFavourite = 3,
    // An installed package removed; only when RemoveLine is set.
    Remove = 4,
};
} // namespace PageMenu

namespace DownloadMenu {
// Offered on a row of the Downloads list that waits, runs or was interrupted.
enum Entry : int {
    Cancel = 0,
    InstallAgain = 1,
};
} // namespace DownloadMenu
