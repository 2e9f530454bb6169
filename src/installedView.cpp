// SPDX-License-Identifier: GPL-2.0-or-later
#include "installedView.h"

#include "installedList.h"
#include "serverVisit.h"
#include "view.h"

// Joins the list of installed packages to the window: show fills the rows by the screen's append,
// open turns a row into a page. All but screen are held by reference and must outlive this object.
InstalledView::InstalledView(const Catalog& files, InstalledList& installedRows,
                             const QString& viewTitle, const View& view, ServerVisit& serverVisit,
                             ListScreen listScreen)
    : catalog(files), rows(installedRows), title(viewTitle), shown(view), visit(serverVisit),
      screen(std::move(listScreen))
{
}

void InstalledView::show(const View& next)
{
    screen.showRows(next, title, [this] { rows.show(catalog, screen.append); });
}

void InstalledView::open(int row)
{
    const std::optional<InstalledPackage> record = rows.record(row);
    if (!record)
        return;
    // page is worked out before openOn runs, from the view still shown then.
    visit.openOn(record->server, [this, page = shown.page(record->folder, record->name)] {
        screen.openPage(page);
    });
}
