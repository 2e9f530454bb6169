// SPDX-License-Identifier: GPL-2.0-or-later
// What the main window shows, as a value.
#pragma once

#include "engine/catalog.h"

#include <QString>

#include <memory>

/// The one view the window shows: the server list, a folder (its path),
/// results of the index (Find's or Updates', with the folder they were found
/// from), the Downloads list, the installed packages, the favourites, a package page above one of
/// them, or the server list's text entry (a server added or edited) above it. A view carries the
/// view Back returns to; what each view offers (its menu and its left key) is given by offers(), so
/// that a view is added in one place.
class View {
public:
    enum class Kind {
        Servers,
        Folder,
        Results,
        Downloads,
        Installed,
        Favourites,
        Page,
        ServerEntry
    };
    /// Whose results a Results view lists.
    enum class Found { Find, Updates, News };
    /// The keys that move from view to view.
    enum class Key {
        Back,
        Select,
        Find,
        Updates,
        News,
        Downloads,
        Installed,
        Favourites,
        AddServer
    };

    /// What a view offers.
    struct Offers {
        bool downloadsMenu =
            false;                // the left key opens the Downloads list's menu, not the main one
        bool forgetKey = false;   // Forget server key, for the highlighted server
        bool updates = false;     // Updates, where the server has an index
        bool updateAll = false;   // Update all, when the list is not empty
        bool refresh = false;     // Refresh, on a server's folders
        bool news = false;        // What's new, where there is something new
        bool backKey = false;     // the right key reads Back and goes back, not Quit
        bool serverEdits = false; // Add server; Edit and Delete server, for the highlighted one
        bool entry = false;       // the soft keys are Back and Ok, with no menu
        bool favourite = false;   // Add to and Remove from favourites, for the highlighted row
        bool remove = false;      // Remove, for the highlighted installed package
    };

    /// The server list.
    View() = default;
    /// The server list shown over the folder at path, which Back leads into.
    static View serversFrom(const QString& folder);
    /// The folder at path of the chosen server.
    static View folderAt(const QString& path);

    Kind kind() const { return what; }
    /// A folder's path; the folder a Results view was found from; the
    /// folder of a page's package; the folder the server list was shown
    /// over; empty for the others.
    const QString& folder() const { return path; }
    Found found() const { return whose; }
    /// A page's package: its entry in its folder's listing.
    const QString& package() const { return name; }
    /// The list shown: this view, or for a page the list it shows above.
    const View& list() const;
    /// What is browsed: the folder, results or server list a Downloads list
    /// or a page shows above; this view else.
    const View& browsed() const;

    /// The view key leads to; rowText is the highlighted row's text for Select
    /// (a server, a folder's "..", "/" and a folder's name, or a package).
    /// A key a view does not answer leaves it as it is.
    View next(Key key, const QString& rowText = QString()) const;
    /// The page of the package entry package of folder, above this view.
    View page(const QString& folder, const QString& package) const;
    /// The text entry above the server list for the server at row (-1: a
    /// server added); this view else.
    View serverEntry(int row) const;
    /// The server row a ServerEntry view edits (-1: a server added).
    int serverRow() const { return row; }
    /// The view Back returns to.
    View back() const;
    Offers offers() const;
    /// What of the cache the view shows, which its trimming spares.
    Catalog::InUse inUse() const;

    bool operator==(const View& other) const;
    bool operator!=(const View& other) const { return !(*this == other); }

private:
    View(Kind kind, const QString& folder, const View* under);
    View results(Found found) const;
    /// The list of kind (Downloads, Installed, Favourites) above what is browsed.
    View listAbove(Kind kind) const;

    Kind what = Kind::Servers;
    QString path;
    Found whose = Found::Find;
    QString name;
    int row = -1;
    std::shared_ptr<const View> under; // Back's view; none for a folder and the server list
};
