// SPDX-License-Identifier: GPL-2.0-or-later
#include "installMarks.h"

#include "ZListBox.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "folderList.h"
#include "installedList.h"
#include "loadPixmap.h"
#include "resultList.h"
#include "view.h"

#include <utility>

// Brings the list on screen in line after a package is installed or removed. Each change first
// goes to relistInstalled, which handles the Installed list; if it declines, Updates is rebuilt or
// a single row's icon is swapped. When a page covers a list that needs rebuilding, only the stale
// flag is set, and pageClosed does the work later.
InstallMarks::InstallMarks(const View& view, ZListBox& listBox, const FolderList& folder,
                           const ResultList& results, const InstalledList& installed,
                           Relist listAgain)
    : shown(view), list(listBox), folderRows(folder), resultRows(results), installedRows(installed),
      relist(std::move(listAgain))
{
}

void InstallMarks::installed(const QString& folder, const QString& name)
{
    const View& listed = shown.list();
    // The version installed is listed anew, the package first and highlighted.
    if (relistInstalled(server, folder, name, 0))
        return;
    if (listed.kind() == View::Kind::Results && listed.found() == View::Found::Updates) {
        // Updated, the package leaves Updates; under a page, once it closes.
        if (shown.kind() == View::Kind::Page) {
            stale = true;
            return;
        }
        relistUpdates();
        return;
    }
    const int row = listedRow(folder, name);
    if (row >= 0 && row < list.count())
        list.setItemPixmap(row, loadPixmap(QStringLiteral("res/img/installed.png")));
}

void InstallMarks::installedBehind(const InstalledPackage& record)
{
    // The Installed list shows it, of any server, or its row of this server shown takes the mark.
    if (!relistInstalled(record.server, record.folder, record.name, 0) && record.server == server)
        installed(record.folder, record.name);
}

void InstallMarks::removed(const InstalledPackage& record)
{
    // The current row is passed along so that the highlight stays near the removed package, whose
    // own row can no longer be found.
    if (relistInstalled(record.server, record.folder, record.name, list.currentItem()))
        return;
    // A folder of its server shown: its row loses the installed mark.
    const int row = folderRows.row(record.name);
    // Row 0 is left out because a folder's list begins with its ".." entry. The server and folder
    // must match too, as the row was looked up by name alone.
    if (record.server == server && shown.kind() == View::Kind::Folder &&
        shown.folder() == record.folder && row > 0)
        list.setItemPixmap(row, loadPixmap(QStringLiteral("res/img/pkg.png")));
}

void InstallMarks::pageClosed(const QString& folder, const QString& name)
{
    // The flag is cleared before relisting, and the view must already have left the page:
    // otherwise relistInstalled would just set it again. When it returns false, the list that went
    // stale was Updates.
    if (std::exchange(stale, false) && !relistInstalled(server, folder, name, 0))
        relistUpdates();
}

int InstallMarks::listedRow(const QString& folder, const QString& name) const
{
    // Taken from list() rather than the view itself, so a page on top still yields the row beneath
    // it.
    const View& listed = shown.list();
    if (listed.kind() == View::Kind::Results)
        return resultRows.row(folder, name);
    return listed.kind() == View::Kind::Folder && listed.folder() == folder ? folderRows.row(name)
                                                                            : -1;
}

bool InstallMarks::relistInstalled(const QString& at, const QString& folder, const QString& name,
                                   int row)
{
    if (shown.kind() == View::Kind::Page && shown.list().kind() == View::Kind::Installed) {
        stale = true;
        // True although nothing is relisted yet: the change is taken care of, and callers must not
        // go on to mark a row.
        return true;
    }
    if (shown.kind() != View::Kind::Installed)
        return false;
    relist();
    const int packageRow = installedRows.row(at, folder, name);
    // A package no longer listed leaves the highlight at the given row, kept within the list:
    // removing row 4 of 5 leaves 4 rows, so row 3 is highlighted.
    list.setCurrentItem(packageRow >= 0 ? packageRow : qBound(0, row, int(list.count()) - 1));
    return true;
}

void InstallMarks::relistUpdates()
{
    const int row = list.currentItem();
    // The package is read before relist, after which the same row number may stand for another
    // one.
    const IndexedPackage highlighted = resultRows.package(row).value_or(IndexedPackage());
    relist();
    const int kept = resultRows.row(highlighted.folder, highlighted.name);
    // If the highlighted package left from row 1 of 4, row 1 stays highlighted and now holds its
    // successor; from the last row, 3, the highlight moves up to 2.
    list.setCurrentItem(kept >= 0 ? kept : qMin(row, list.count() - 1));
}
