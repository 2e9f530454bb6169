// SPDX-License-Identifier: GPL-2.0-or-later
// Browsing: the server list, directory listings, navigation and the cache.
#include "mainWidget.h"

#include "QDaemonApp.h"
#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/programEngine.h"
#include "favouriteEntries.h"
#include "format/listing.h"
#include "menuEntries.h"
#include "pathText.h"
#include "removalOnScreen.h"
#include "serverListEntries.h"
#include "serverListView.h"
#include "serverVisit.h"
#include "titleBar.h"

#include <QtDebug>

// Fills the one list box with a folder's rows, with results or with other rows, and asks the
// catalog for the listings a folder needs. A folder goes from setDir() to openFolder(), which
// empties the list and starts the fetch, and on to listFolder() when the outcome arrives. Each
// rebuild runs between held.listBuilding() and held.listBuilt(); for a folder the closing call
// comes only in the fetch's callback. The menu slots mostly hand their work to the server entries,
// the favourites and the removals.
void mainWidget::setServer()
{
    serverList->show();
}

void mainWidget::setDir(QString path)
{
    openFolder(path, QString());
}

void mainWidget::openFolder(const QString& path, const QString& highlight)
{
    // Stays in force across the fetch: listFolder() ends it on success and failure alike, so an
    // early return there must not skip listBuilt().
    held.listBuilding();
    setView(View::folderAt(path));
    listBox->clear();
    listBox->setTextElideMode(Qt::ElideRight);
    titleBar->setFolderPath(server + path);
    qDebug("%s", qUtf8Printable(QStringLiteral("SetDir ") + server + path));

    notify(lang_get_pack_list, Notice::Working);
    // Lets the emptied list and the Working notice paint before the fetch starts.
    a->processEvents();
    // Appended ahead of the fetch, so it stays when the listing fails and listFolder() adds no
    // rows.
    folderRows.showParent(appendRow);
    engine->catalog().fetchListing(path, inFront(), [this, path, highlight](FetchOutcome fetched) {
        listFolder(path, highlight, fetched);
    });
}

void mainWidget::listFolder(const QString& path, const QString& highlight, FetchOutcome fetched)
{
    if (fetched != FetchOutcome::Complete) {
        showFetchFailure(fetched, lang_list_error);
    } else {
        folderRows.show(engine->catalog(), engine->installed(), path, appendRow);
        // Needs the rows in place, as the name is turned into a row number; setDir() passes no
        // name and leaves the selection alone.
        if (!highlight.isEmpty())
            listBox->setCurrentItem(folderRows.row(highlight));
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

void mainWidget::slot_forgetKey()
{
    serverEntries->forgetKey();
}

void mainWidget::slot_refresh()
{
    if (view.kind() != View::Kind::Folder)
        return;
    // The folder is copied now, since view may change before the server is entered again.
    visit->enterAgain([this, folder = view.folder()](bool entered) {
        if (!entered) {
            setServer();
            return;
        }
        // The folder the user is in stays when it still exists.
        engine->catalog().fetchListing(folder, inFront(), [this, folder](FetchOutcome fetched) {
            // This first fetch only tests the folder; setDir() then lists it, or the empty path,
            // the server's root, on any outcome but Complete.
            setDir(fetched == FetchOutcome::Complete ? folder : QString());
        });
    });
}

void mainWidget::slot_addServer()
{
    serverEntries->add();
}

void mainWidget::slot_editServer()
{
    serverEntries->edit();
}

void mainWidget::slot_deleteServer()
{
    serverEntries->remove();
}

void mainWidget::slot_clearCache()
{
    notify(lang_clearing, Notice::Working);
    engine->catalog().clearAll();
    setServer();
}

void mainWidget::trimCache()
{
    // What to keep is taken from view, so setView() must come first, as it does for listFolder()
    // and showResults().
    engine->catalog().trim(view.inUse());
}

void mainWidget::showResults(const View& results, const QList<IndexedPackage>& packages)
{
    held.listBuilding();
    listBox->clear();
    // A long folder is cut in its middle: the name before it and the folder's end show.
    listBox->setTextCut(
        [this](int row, const QString& text, int width, const QFontMetrics& metrics) {
            // A row that holds no package keeps its text uncut here.
            const std::optional<IndexedPackage> package = resultRows.package(row);
            return package ? cutIndexedRow(*package, width, metrics) : text;
        });
    // Asks results, not view, because view is still the previous one until setView() below.
    resultRows.show(engine->catalog(), packages, results.found() == View::Found::Updates,
                    appendRow);
    // Its offers (Update all) follow the rows.
    setView(results);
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
    // Runs with the new view already set, so fill may rely on it; showResults() does it the other
    // way round.
    fill();
    showTitle(title);
    held.listBuilt();
}

void mainWidget::slot_addFavourite()
{
    favouriteEntries->keepHighlighted(true);
}

void mainWidget::slot_removeFavourite()
{
    favouriteEntries->keepHighlighted(false);
}

void mainWidget::slot_remove()
{
    removals->removeHighlighted();
}
