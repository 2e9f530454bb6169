// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include <functional>

class FolderList;
class InstalledList;
class ResultList;
class View;
class ZListBox;
struct InstalledPackage;

/// What an install or a removal changes in the list shown, its rows looked
/// up again by their package: a folder's or results' row takes or loses the
/// installed mark, and the Installed list and Updates are listed anew, the
/// one under a page once the page closes.
class InstallMarks {
public:
    /// Lists the view shown anew.
    using Relist = std::function<void()>;

    /// Marks list's rows as folder, results and installed list them, in
    /// shown (the window's view).
    InstallMarks(const View& shown, ZListBox& list, const FolderList& folder,
                 const ResultList& results, const InstalledList& installed, Relist relist);

    /// The package entry name of folder of the chosen server was installed.
    void installed(const QString& folder, const QString& name);
    /// record was installed behind the screen, from any server.
    void installedBehind(const InstalledPackage& record);
    /// record was removed.
    void removed(const InstalledPackage& record);
    /// The page of the package entry name of folder closed: what changed
    /// under it is listed anew.
    void pageClosed(const QString& folder, const QString& name);
    /// The row of the package entry name of folder in the folder or results
    /// listed (under a page too); -1 when the list holds none.
    int listedRow(const QString& folder, const QString& name) const;

private:
    /// installed.state changed for the package entry name of folder on at:
    /// the Installed list shown is listed anew (highlighted row), one under
    /// a page once the page closes. False when no Installed list is shown.
    bool relistInstalled(const QString& at, const QString& folder, const QString& name, int row);
    /// Lists Updates again, the highlight on the package it was on (or on
    /// the row it was on, when that package left).
    void relistUpdates();

    const View& shown;
    ZListBox& list;
    const FolderList& folderRows;
    const ResultList& resultRows;
    const InstalledList& installedRows;
    Relist relist;
    // The list under a page (Updates, Installed) is to be listed again once the page closes.
    bool stale = false;
};
