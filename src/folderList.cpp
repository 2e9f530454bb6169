// SPDX-License-Identifier: GPL-2.0-or-later
#include "folderList.h"

#include "engine/catalog.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "format/listing.h"
#include "loadPixmap.h"

#include <QPixmap>

// Keeps the entries of one folder and maps between them and the rows on screen, where ".." takes
// row 0 and so shifts each entry down by one. show() appends no ".." itself: showParent() has to
// run first, or the row numbers that row(), entry() and favourite() work with would not match the
// screen.
void FolderList::showParent(const Append& append)
{
    // Without this, entry() would still answer for the folder listed before, while only ".." is on
    // screen.
    entries.clear();
    append(loadPixmap(QStringLiteral("res/img/back.png")), QStringLiteral(".."));
}

void FolderList::show(const Catalog& catalog, const InstalledPackages& installed,
                      const QString& folder, const Append& append)
{
    // Kept for favourite(), which needs the folder as well as the entry.
    path = folder;
    entries = catalog.listing(folder);
    // Looked up once, not once a row: a listing may have 100,000 of them.
    const QPixmap folderIcon = loadPixmap(QStringLiteral("res/img/folder.png"));
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    const QSet<QString> installedNames = installed.namesIn(server, folder);
    const QSet<QString> changedNames = catalog.changedIn(folder);
    // Decoded only when a row shows them: most folders hold no such package.
    const QPixmap installedIcon =
        installedNames.isEmpty() ? QPixmap() : loadPixmap(QStringLiteral("res/img/installed.png"));
    const QPixmap update =
        changedNames.isEmpty() ? QPixmap() : loadPixmap(QStringLiteral("res/img/update.png"));
    // The order of the tests decides the icon: a package both changed and installed gets the
    // update icon.
    for (const QString& entry : std::as_const(entries))
        append(isFolderEntry(entry)             ? folderIcon
               : changedNames.contains(entry)   ? update
               : installedNames.contains(entry) ? installedIcon
                                                : package,
               entry);
}

int FolderList::row(const QString& entry) const
{
    const qsizetype at = entries.indexOf(entry);
    return at < 0 ? -1 : int(at) + 1; // ".." first
}

std::optional<QString> FolderList::entry(int row) const
{
    // Row 0 is ".."; with three entries, rows 1 to 3 are valid and stand for indexes 0 to 2.
    if (row < 1 || row > entries.size())
        return std::nullopt;
    return entries.at(row - 1);
}

std::optional<Favourite> FolderList::favourite(int row) const
{
    const std::optional<QString> kept = entry(row);
    if (!kept)
        return std::nullopt;
    if (isFolderEntry(*kept))
        return Favourite{server, path + kept->mid(1), QString()};
    return Favourite{server, path, *kept};
}
