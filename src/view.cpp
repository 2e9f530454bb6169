// SPDX-License-Identifier: GPL-2.0-or-later
#include "view.h"

#include "format/listing.h"
#include "format/serverLayout.h"

View::View(Kind kind, const QString& folder, const View* below)
    : what(kind), path(folder), under(below ? std::make_shared<const View>(*below) : nullptr)
{
}

View View::folderAt(const QString& path)
{
    return View(Kind::Folder, path, nullptr);
}

View View::serversFrom(const QString& folder)
{
    return View(Kind::Servers, folder, nullptr);
}

// Nested folder entries carry their own "/" ("//arcade" in games gives
// games/arcade), so the parent ends just before the last one.
static QString parentOf(const QString& folder)
{
    return folder.left(qMax(0, int(folder.lastIndexOf(QLatin1Char('/')))));
}

const View& View::list() const
{
    return what == Kind::Page ? *under : *this;
}

const View& View::browsed() const
{
    return what == Kind::Downloads || what == Kind::Installed || what == Kind::Favourites ||
                   what == Kind::Page || what == Kind::ServerEntry
               ? *under
               : *this;
}

View View::results(Found found) const
{
    View results(Kind::Results, browsed().folder(), nullptr);
    results.whose = found;
    return results;
}

View View::page(const QString& folder, const QString& package) const
{
    View page(Kind::Page, folder, &list());
    page.name = package;
    return page;
}

View View::serverEntry(int serverRow) const
{
    if (what != Kind::Servers)
        return *this;
    View entry(Kind::ServerEntry, QString(), this);
    entry.row = serverRow;
    return entry;
}

View View::back() const
{
    switch (what) {
    case Kind::Servers:
        // The list shown over a folder (as a clear of the cache shows it)
        // leads back into that folder's parent.
        return path.isEmpty() ? *this : folderAt(parentOf(path));
    case Kind::Folder:
        return path.isEmpty() ? serversFrom(path) : folderAt(parentOf(path));
    case Kind::Results:
        return folderAt(path);
    case Kind::Downloads:
    case Kind::Installed:
    case Kind::Favourites:
    case Kind::Page:
    case Kind::ServerEntry:
        break;
    }
    return *under;
}

View View::next(Key key, const QString& rowText) const
{
    switch (key) {
    case Key::Back:
        return back();
    case Key::Select:
        if (what == Kind::Servers)
            return folderAt(QString());
        if (what != Kind::Folder)
            return *this;
        if (rowText == QLatin1String(".."))
            return back();
        if (isFolderEntry(rowText))
            return folderAt(path + rowText.mid(1));
        return page(path, rowText);
    case Key::Find:
        // At the root of an indexed server Find looks through every folder;
        // elsewhere it filters the list in place.
        return what == Kind::Folder && path.isEmpty() ? results(Found::Find) : *this;
    case Key::Updates:
        return browsed().what == Kind::Servers || what == Kind::ServerEntry
                   ? *this
                   : results(Found::Updates);
    case Key::News:
        return browsed().what == Kind::Servers || what == Kind::ServerEntry ? *this
                                                                            : results(Found::News);
    case Key::Downloads:
        return listAbove(Kind::Downloads);
    case Key::Installed:
        return listAbove(Kind::Installed);
    case Key::Favourites:
        return listAbove(Kind::Favourites);
    case Key::AddServer:
        return serverEntry(-1);
    }
    return *this;
}

View View::listAbove(Kind kind) const
{
    if (what == kind || what == Kind::Page || what == Kind::ServerEntry)
        return *this;
    // Results are not kept: their folder takes their place below the list,
    // and one list above the browsed gives way to another.
    const View& shown = browsed();
    const View below = shown.what == Kind::Results ? shown.back() : shown;
    return View(kind, QString(), &below);
}

View::Offers View::offers() const
{
    Offers offers;
    switch (what) {
    case Kind::Servers:
        offers.forgetKey = true;
        offers.serverEdits = true;
        break;
    case Kind::ServerEntry:
        offers.entry = true;
        break;
    case Kind::Folder:
        offers.updates = true;
        offers.favourite = true;
        offers.refresh = true;
        offers.news = true;
        break;
    case Kind::Results:
        offers.updates = true;
        offers.favourite = true;
        offers.news = whose != Found::News;
        offers.updateAll = whose == Found::Updates;
        offers.backKey = true;
        break;
    case Kind::Downloads:
        offers.downloadsMenu = true;
        offers.updates = under->what != Kind::Servers;
        offers.backKey = true;
        break;
    case Kind::Installed:
        offers.remove = true;
        [[fallthrough]];
    case Kind::Favourites:
        offers.updates = under->what != Kind::Servers;
        offers.backKey = true;
        break;
    case Kind::Page:
        return under->offers();
    }
    return offers;
}

bool View::operator==(const View& other) const
{
    if (what != other.what || path != other.path || name != other.name || row != other.row)
        return false;
    if (what == Kind::Results && whose != other.whose)
        return false;
    if (!under || !other.under)
        return !under && !other.under;
    return *under == *other.under;
}

Catalog::InUse View::inUse() const
{
    // The folder browsed (or the one results were found from) and the index
    // of results stay, as does the page open with its screenshots.
    Catalog::InUse used;
    const View& shown = browsed();
    if (shown.kind() == Kind::Folder || shown.kind() == Kind::Results)
        used.folder = shown.folder();
    used.index = shown.kind() == Kind::Results;
    if (what == Kind::Page)
        used.page = ServerLayout::packageDir(path, name);
    return used;
}
