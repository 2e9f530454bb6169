// SPDX-License-Identifier: GPL-2.0-or-later
// Browsing: the server list, directory listings, navigation and the cache.
#include "mainWidget.h"

#include "QDaemonApp.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageRemoval.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "menuEntries.h"
#include "pathText.h"
#include "serverEditor.h"
#include "titleBar.h"

#include <QHash>
#include <QPixmap>
#include <QtDebug>

void mainWidget::appendItem(const QPixmap& icon, const QString& text)
{
    ZListBoxItem* item = new ZListBoxItem(listBox, QStringLiteral("%I%M"));
    item->setPixmap(0, icon);
    item->appendSubItem(1, text, false, nullptr);
    listBox->insertItem(item, -1, true);
}

QPixmap mainWidget::serverIcon(const QString& url, bool enteredSigned)
{
    const QString scheme =
        url.startsWith(QLatin1String("ftp://")) ? QStringLiteral("ftp") : QStringLiteral("http");
    return loadPixmap(QStringLiteral("res/img/") + scheme +
                      (enteredSigned ? QStringLiteral("-signed.png") : QStringLiteral(".png")));
}

void mainWidget::setServer()
{
    held.listBuilding();
    setView(View::serversFrom(view.browsed().folder()));
    listBox->clear();
    showTitle(lang_choise_server);

    const QStringList servers = catalog->servers();
    if (servers.isEmpty())
        notify(lang_serv_empty, Notice::Lasting);
    // Two servers on one host differ in their ends (the port, the path): the
    // middle of a long URL gives way.
    listBox->setTextElideMode(Qt::ElideMiddle);
    QStringList bases;
    for (const QString& line : servers)
        bases.append(line + QLatin1Char('/'));
    // A server once entered signed carries the signed mark.
    const QSet<QString> enteredSigned = session->enteredSigned(bases);
    for (const QString& line : servers)
        appendItem(serverIcon(line, enteredSigned.contains(line + QLatin1Char('/'))), line);
    // Back in the list, the highlight stays on the server last chosen.
    if (!servers.isEmpty() && server.endsWith(QLatin1Char('/')))
        listBox->setCurrentItem(int(servers.indexOf(server.chopped(1))));
    held.listBuilt();
}

void mainWidget::setDir(QString path)
{
    openFolder(path, QString());
}

void mainWidget::openFolder(const QString& path, const QString& highlight)
{
    held.listBuilding();
    setView(View::folderAt(path));
    entries.clear();
    listBox->clear();
    listBox->setTextElideMode(Qt::ElideRight);
    titleBar->setFolderPath(server + path);
    qDebug("%s", qUtf8Printable(QStringLiteral("SetDir ") + server + path));

    notify(lang_get_pack_list, Notice::Working);
    a->processEvents();
    appendItem(loadPixmap(QStringLiteral("res/img/back.png")), QStringLiteral(".."));
    catalog->fetchListing(path, inFront(), [this, path, highlight](FetchOutcome fetched) {
        listFolder(path, highlight, fetched);
    });
}

void mainWidget::listFolder(const QString& path, const QString& highlight, FetchOutcome fetched)
{
    if (fetched != FetchOutcome::Complete) {
        showFetchFailure(fetched, lang_list_error);
    } else {
        entries = catalog->listing(path);
        // Looked up once, not once a row: a listing may have 100,000 of them.
        const QPixmap folder = loadPixmap(QStringLiteral("res/img/folder.png"));
        const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
        const QSet<QString> installedNames = installedPackages->namesIn(server, path);
        const QSet<QString> changedNames = catalog->changedIn(path);
        // Decoded only when a row shows them: most folders hold no such package.
        const QPixmap installed = installedNames.isEmpty()
                                      ? QPixmap()
                                      : loadPixmap(QStringLiteral("res/img/installed.png"));
        const QPixmap update =
            changedNames.isEmpty() ? QPixmap() : loadPixmap(QStringLiteral("res/img/update.png"));
        for (const QString& entry : entries)
            appendItem(isFolderEntry(entry)             ? folder
                       : changedNames.contains(entry)   ? update
                       : installedNames.contains(entry) ? installed
                                                        : package,
                       entry);
        const qsizetype row = entries.indexOf(highlight);
        if (!highlight.isEmpty() && row >= 0)
            listBox->setCurrentItem(int(row) + 1);
        applyOffers();
        notify(lang_sucess, Notice::Done);
        trimCache();
    }
    noteHiddenDownload();
    held.listBuilt();
}

ServerSession::FileFetcher mainWidget::inFront()
{
    return [this](const QString& local, const QString& url, const FetchRequest& request,
                  ServerSession::Done done) {
        fetchFile(local, url, FetchOptions(request, this, softKey, texts.cancelDownload),
                  std::move(done));
    };
}

void mainWidget::chooseServer(const QString& text)
{
    // The server list is not shown again: the folder replaces it at once.
    enterServer(text + QLatin1Char('/'), [this] { setDir(QString()); });
}

void mainWidget::enterServer(const QString& url, const std::function<void()>& then)
{
    if (server != url) {
        clearCache();
        server = url;
    }
    session->enter(inFront(), [this, then](ServerSession::Entry entry) {
        if (!entered(entry))
            return;
        then();
        // The server's packages a run before left queued go on now.
        queue->resume(server);
    });
}

bool mainWidget::entered(ServerSession::Entry entry)
{
    // A refused server is not entered: the server list stays.
    if (entry == ServerSession::Entry::Refused)
        showFetchFailure(FetchOutcome::Rejected, texts.badSignature);
    else if (entry == ServerSession::Entry::Changed)
        notify(texts.signatureChanged, Notice::Failed);
    else if (entry == ServerSession::Entry::FutureSerial)
        notify(texts.checkDate, Notice::Failed);
    else if (entry == ServerSession::Entry::Cancelled)
        showFetchFailure(FetchOutcome::Cancelled, lang_list_error);
    return entry == ServerSession::Entry::Signed || entry == ServerSession::Entry::Unsigned;
}

void mainWidget::slot_forgetKey()
{
    const ZListBoxItem* item = listBox->item(listBox->currentItem());
    if (view.kind() != View::Kind::Servers || !item)
        return;
    const QString text = item->getSubItemText(1, 0, false);
    const QString url = text + QLatin1Char('/');
    if (!session->forgetKey(url)) {
        qWarning("%s: cannot forget its key", qUtf8Printable(url));
        return;
    }
    listBox->setItemPixmap(listBox->currentItem(), serverIcon(text, false));
    notify(texts.keyForgotten, Notice::Done);
}

void mainWidget::slot_refresh()
{
    if (view.kind() != View::Kind::Folder)
        return;
    const QString folder = view.folder();
    // As a return visit: a signed server's files are kept, and what its new
    // root proves comes back; an unsigned server's are fetched again.
    clearCache();
    session->judgeAgain();
    session->enter(inFront(), [this, folder](ServerSession::Entry entry) {
        if (!entered(entry)) {
            setServer();
            return;
        }
        // The folder the user is in stays when it still exists.
        catalog->fetchListing(folder, inFront(), [this, folder](FetchOutcome fetched) {
            setDir(fetched == FetchOutcome::Complete ? folder : QString());
        });
    });
}

void mainWidget::slot_addServer()
{
    showView(view.next(View::Key::AddServer));
}

void mainWidget::slot_editServer()
{
    if (view.kind() == View::Kind::Servers && listBox->item(listBox->currentItem()))
        showView(view.serverEntry(listBox->currentItem()));
}

void mainWidget::slot_deleteServer()
{
    if (view.kind() == View::Kind::Servers && listBox->item(listBox->currentItem()))
        serverEditor->remove(listBox->currentItem());
}

void mainWidget::slot_clearCache()
{
    notify(lang_clearing, Notice::Working);
    catalog->clearAll();
    setServer();
}

void mainWidget::clearCache()
{
    notify(lang_clearing, Notice::Working);
    catalog->clear();
}

void mainWidget::trimCache()
{
    // The folder browsed (or the one results were found from) and the index
    // of results stay, as does the page open with its screenshots.
    Catalog::InUse inUse;
    const View& browsed = view.browsed();
    if (browsed.kind() == View::Kind::Folder || browsed.kind() == View::Kind::Results)
        inUse.folder = browsed.folder();
    inUse.index = browsed.kind() == View::Kind::Results;
    if (view.kind() == View::Kind::Page)
        inUse.page = ServerLayout::packageDir(view.folder(), view.package());
    catalog->trim(inUse);
}

void mainWidget::loadServerIndex(const View& from, const std::function<void(bool)>& then)
{
    catalog->loadIndex(inFront(), [this, from, then](Catalog::IndexLoad load) {
        // A server without an index is searched a folder at a time, without a notice.
        if (load == Catalog::IndexLoad::NotFetched)
            slot_infoArea();
        if (view == from)
            then(load == Catalog::IndexLoad::Loaded);
    });
}

void mainWidget::showResults(const View& results, const QList<IndexedPackage>& packages)
{
    held.listBuilding();
    listBox->clear();
    indexResults = packages;
    setView(results);
    const bool updates = results.found() == View::Found::Updates;
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    const QPixmap installed = loadPixmap(QStringLiteral("res/img/installed.png"));
    const QPixmap update = loadPixmap(QStringLiteral("res/img/update.png"));
    // Looked up once: an index may hold 100,000 packages, in far fewer folders.
    const QSet<QString> installedDirs = catalog->installedDirs();
    QHash<QString, QSet<QString>> changedByFolder;
    // A long folder is cut in its middle: the name before it and the folder's end show.
    listBox->setTextCut(
        [this](int row, const QString& text, int width, const QFontMetrics& metrics) {
            return row < indexResults.size() ? cutIndexedRow(indexResults.at(row), width, metrics)
                                             : text;
        });
    for (const IndexedPackage& indexed : packages) {
        auto changed = changedByFolder.find(indexed.folder);
        if (changed == changedByFolder.end())
            changed = changedByFolder.insert(indexed.folder, catalog->changedIn(indexed.folder));
        // The marks its folder gives it; every package of Updates waits for a newer one.
        const bool isInstalled =
            installedDirs.contains(ServerLayout::packageDir(indexed.folder, indexed.name));
        appendItem(updates || changed->contains(indexed.name) ? update
                   : isInstalled                              ? installed
                                                              : package,
                   indexedRow(indexed));
    }
    trimCache();
    noteHiddenDownload();
    held.listBuilt();
}

void mainWidget::showRows(const View& next, const QString& title, const std::function<void()>& fill)
{
    held.listBuilding();
    listBox->clear();
    setView(next);
    listBox->setTextElideMode(Qt::ElideMiddle);
    fill();
    showTitle(title);
    held.listBuilt();
}

void mainWidget::showInstalled(const View& installed)
{
    showRows(installed, texts.installedList, [this] {
        installedRows.show(
            *catalog, [this](const QPixmap& icon, const QString& text) { appendItem(icon, text); });
    });
}

void mainWidget::showFavourites(const View& favouritesView)
{
    showRows(favouritesView, texts.favourites, [this] {
        favouriteRows.show(*favourites, [this](const QPixmap& icon, const QString& text) {
            appendItem(icon, text);
        });
    });
}

void mainWidget::openFavourite(int row)
{
    const std::optional<Favourite> favourite = favouriteRows.favourite(row);
    if (!favourite)
        return;
    const View from = view;
    const auto open = [this, kept = *favourite, from] {
        if (view != from)
            return;
        if (kept.name.isEmpty())
            setDir(kept.folder);
        else
            openPackage(from.page(kept.folder, kept.name));
    };
    if (favourite->server == server)
        open();
    else
        enterServer(favourite->server, open);
}

std::optional<Favourite> mainWidget::highlightedFavourite() const
{
    const int row = listBox->currentItem();
    if (view.kind() == View::Kind::Results && row >= 0 && row < indexResults.size())
        return Favourite{server, indexResults.at(row).folder, indexResults.at(row).name};
    // A folder's rows follow its "..".
    if (view.kind() != View::Kind::Folder || row < 1 || row > entries.size())
        return std::nullopt;
    const QString& entry = entries.at(row - 1);
    if (isFolderEntry(entry))
        return Favourite{server, view.folder() + entry.mid(1), QString()};
    return Favourite{server, view.folder(), entry};
}

Favourite mainWidget::shownFavourite() const
{
    return Favourite{server, view.folder(), view.package()};
}

void mainWidget::offerFavourite()
{
    const std::optional<Favourite> row =
        view.offers().favourite ? highlightedFavourite() : std::nullopt;
    optionsMenu->setItemEnabled(MainMenu::AddFavourite, row && !favourites->contains(*row));
    optionsMenu->setItemEnabled(MainMenu::RemoveFavourite, row && favourites->contains(*row));
}

void mainWidget::slot_addFavourite()
{
    if (const std::optional<Favourite> row = highlightedFavourite())
        favourites->add(*row);
}

void mainWidget::slot_removeFavourite()
{
    if (const std::optional<Favourite> row = highlightedFavourite())
        favourites->remove(*row);
}

void mainWidget::keepFavourite(bool added)
{
    if (view.kind() != View::Kind::Page)
        return;
    if (added)
        favourites->add(shownFavourite());
    else
        favourites->remove(shownFavourite());
}

void mainWidget::openInstalled(int row)
{
    const std::optional<InstalledPackage> record = installedRows.record(row);
    if (!record)
        return;
    const View page = view.page(record->folder, record->name);
    if (record->server == server) {
        openPackage(page);
        return;
    }
    // Its page comes from its own server, entered first.
    enterServer(record->server, [this, page] {
        if (view == page.back())
            openPackage(page);
    });
}

void mainWidget::offerRemove()
{
    const std::optional<InstalledPackage> record =
        view.offers().remove ? installedRows.record(listBox->currentItem()) : std::nullopt;
    optionsMenu->setItemEnabled(MainMenu::Remove, record && removal->mayRemove(*record));
}

void mainWidget::slot_remove()
{
    if (const std::optional<InstalledPackage> record = installedRows.record(listBox->currentItem()))
        removePackage(*record);
}

void mainWidget::removePackage(const InstalledPackage& record)
{
    if (removal->start(record))
        notify(texts.removing, Notice::Working);
    else
        notify(texts.removeFailed, Notice::Failed);
}

void mainWidget::removalEnded(bool removed, const InstalledPackage& record)
{
    held.run([this, removed, record] {
        // The list first: listed anew, it shows its title.
        if (removed &&
            !relistInstalled(record.server, record.folder, record.name, listBox->currentItem())) {
            // A folder of its server shown: its row loses the installed mark.
            const int row = int(entries.indexOf(record.name)) + 1; // ".." first
            if (record.server == server && view.kind() == View::Kind::Folder &&
                view.folder() == record.folder && row > 0)
                listBox->setItemPixmap(row, loadPixmap(QStringLiteral("res/img/pkg.png")));
        }
        notify(removed ? texts.removed : texts.removeFailed,
               removed ? Notice::Outcome : Notice::Failed);
    });
}

bool mainWidget::relistInstalled(const QString& at, const QString& folder, const QString& name,
                                 int row)
{
    if (view.kind() == View::Kind::Page && view.list().kind() == View::Kind::Installed) {
        listStale = true;
        return true;
    }
    if (view.kind() != View::Kind::Installed)
        return false;
    showInstalled(view);
    const int packageRow = installedRows.row(at, folder, name);
    listBox->setCurrentItem(packageRow >= 0 ? packageRow
                                            : qBound(0, row, int(listBox->count()) - 1));
    return true;
}

void mainWidget::markInstalled(const QString& folder, const QString& name)
{
    const View& shown = view.list();
    // The version installed is listed anew, the package first and highlighted.
    if (relistInstalled(server, folder, name, 0))
        return;
    if (shown.kind() == View::Kind::Results && shown.found() == View::Found::Updates) {
        // Updated, the package leaves Updates; under a page, once it closes.
        if (view.kind() == View::Kind::Page) {
            listStale = true;
            return;
        }
        showUpdatesAgain();
        return;
    }
    const int row = packageRow(folder, name);
    if (row >= 0 && row < listBox->count())
        listBox->setItemPixmap(row, loadPixmap(QStringLiteral("res/img/installed.png")));
}

void mainWidget::showUpdatesAgain()
{
    const int row = listBox->currentItem();
    const IndexedPackage highlighted =
        row >= 0 && row < indexResults.size() ? indexResults.at(row) : IndexedPackage();
    showResults(view, catalog->updates());
    const int kept = packageRow(highlighted.folder, highlighted.name);
    listBox->setCurrentItem(kept >= 0 ? kept : qMin(row, listBox->count() - 1));
}

int mainWidget::packageRow(const QString& folder, const QString& name, int hint) const
{
    const View& shown = view.list();
    if (shown.kind() == View::Kind::Results) {
        const auto holds = [&](int row) {
            return indexResults.at(row).folder == folder && indexResults.at(row).name == name;
        };
        if (hint >= 0 && hint < indexResults.size() && holds(hint))
            return hint;
        for (int row = 0; row < indexResults.size(); ++row)
            if (holds(row))
                return row;
        return -1;
    }
    if (shown.kind() != View::Kind::Folder || shown.folder() != folder)
        return -1;
    // ".." first.
    if (hint >= 1 && hint <= entries.size() && entries.at(hint - 1) == name)
        return hint;
    const qsizetype entry = entries.indexOf(name);
    return entry < 0 ? -1 : int(entry) + 1;
}
