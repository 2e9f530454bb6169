// SPDX-License-Identifier: GPL-2.0-or-later
// Browsing: the server list, directory listings, navigation and the cache.
#include "mainWidget.h"

#include "QDaemonApp.h"
#include "ZAppInfoArea.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "menuEntries.h"

#include <QPixmap>
#include <QtDebug>

void mainWidget::appendItem(const QPixmap& icon, const QString& text)
{
    ZListBoxItem* item = new ZListBoxItem(listBox, QStringLiteral("%I%M"));
    item->setPixmap(0, icon);
    item->appendSubItem(1, text, false, nullptr);
    listBox->insertItem(item, -1, true);
}

void mainWidget::setServer()
{
    serverMode = true;
    indexMode = false;
    leaveDownloads();
    listBox->clear();
    optionsMenu->setItemEnabled(MainMenu::Updates, false);
    optionsMenu->setItemEnabled(MainMenu::ForgetKey, true);
    pathText = lang_choise_server;
    slot_infoArea();

    const QStringList servers = catalog->servers();
    if (servers.isEmpty()) {
        notify(lang_serv_empty, Notice::Lasting);
        return;
    }
    // Two servers on one host differ in their ends (the port, the path): the
    // middle of a long URL gives way.
    listBox->setTextElideMode(Qt::ElideMiddle);
    for (const QString& line : servers)
        appendItem(loadPixmap(line.startsWith(QLatin1String("ftp://"))
                                  ? QStringLiteral("res/img/ftp.png")
                                  : QStringLiteral("res/img/http.png")),
                   line);
    // Back in the list, the highlight stays on the server last chosen.
    if (server.endsWith(QLatin1Char('/')))
        listBox->setCurrentItem(int(servers.indexOf(server.chopped(1))));
}

void mainWidget::setDir(QString path)
{
    serverMode = false;
    indexMode = false;
    leaveDownloads();
    optionsMenu->setItemEnabled(MainMenu::ForgetKey, false);
    optionsMenu->setItemEnabled(MainMenu::UpdateAll, false);
    entries.clear();
    listBox->clear();
    listBox->setTextElideMode(Qt::ElideRight);
    curDir = path;
    pathText = server + curDir;
    qDebug("%s", qUtf8Printable(QStringLiteral("SetDir ") + pathText));
    // Measured when the info area shows it: the folder's notices come first.
    uncutPath = pathText;

    notify(lang_get_pack_list, Notice::Working);
    a->processEvents();
    appendItem(loadPixmap(QStringLiteral("res/img/back.png")), QStringLiteral(".."));

    const FetchOutcome fetched = catalog->fetchListing(curDir, inFront());
    if (fetched != FetchOutcome::Complete) {
        showFetchFailure(fetched, lang_list_error);
        return;
    }
    entries = catalog->listing(curDir);
    // Looked up once, not once a row: a listing may have 100,000 of them.
    const QPixmap folder = loadPixmap(QStringLiteral("res/img/folder.png"));
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    const QSet<QString> installedNames = installedPackages->namesIn(server, curDir);
    const QSet<QString> changedNames = catalog->changedIn(curDir);
    // Decoded only when a row shows them: most folders hold no such package.
    const QPixmap installed =
        installedNames.isEmpty() ? QPixmap() : loadPixmap(QStringLiteral("res/img/installed.png"));
    const QPixmap update =
        changedNames.isEmpty() ? QPixmap() : loadPixmap(QStringLiteral("res/img/update.png"));
    for (const QString& entry : entries)
        appendItem(isFolderEntry(entry)             ? folder
                   : changedNames.contains(entry)   ? update
                   : installedNames.contains(entry) ? installed
                                                    : package,
                   entry);
    enableUpdates();
    notify(lang_sucess, Notice::Done);
    trimCache();
}

ServerSession::FileFetcher mainWidget::inFront()
{
    return [this](const QString& local, const QString& url, const FetchRequest& request) {
        return fetchFile(local, url, FetchOptions(request, this, softKey, texts.cancelDownload));
    };
}

FetchOutcome mainWidget::fetch(const QString& relative, const FetchRequest& request)
{
    return session->fetch(session->cacheRoot() + relative, relative, request, inFront());
}

void mainWidget::selected(int index)
{
    const ZListBoxItem* item = listBox->item(index);
    if (!item)
        return;
    const QString text = item->getSubItemText(1, 0, false);
    if (downloadsMode) {
        const int id = index < downloadRows.size() ? downloadRows.at(index) : 0;
        if (queue->mayCancel(id) || queue->mayInstallAgain(id))
            softKey->press(ZSoftKey::LEFT);
    } else if (indexMode) {
        openIndexResult(index);
    } else if (serverMode) {
        // The server list is not shown again: the folder replaces it at once.
        if (server != text + QLatin1Char('/')) {
            clearCache();
            server = text + QLatin1Char('/');
        }
        if (!enterServer())
            return;
        setDir(QString());
        // The server's packages a run before left queued go on now.
        queue->resume(server);
    } else if (text == QLatin1String("..")) {
        upDir();
    } else if (isFolderEntry(text)) {
        const QString name = text.mid(1);
        if (!hasDotDotComponent(name))
            setDir(curDir + name);
    } else if (installPackage(text)) {
        showInstalled(index);
    }
}

bool mainWidget::enterServer()
{
    const ServerSession::Entry entry = session->enter(inFront());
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

void mainWidget::upDir()
{
    if (downloadsMode && serverMode) {
        setServer();
        return;
    }
    if (downloadsMode) {
        setDir(curDir);
        return;
    }
    if (indexMode) {
        setDir(resultsFrom);
        return;
    }
    if (curDir.isEmpty()) {
        setServer();
        return;
    }
    // Nested folder entries carry their own "/" ("//arcade" in games gives
    // games/arcade), so the parent ends just before the last one.
    const QString parent = curDir.left(qMax(0, int(curDir.lastIndexOf(QLatin1Char('/')))));
    // The entry of the folder left, in the parent's listing: it stays highlighted.
    const QString left = QLatin1Char('/') + curDir.mid(parent.size());
    curDir = parent;
    setDir(curDir);
    const qsizetype row = entries.indexOf(left);
    if (row >= 0)
        listBox->setCurrentItem(int(row) + 1);
}

void mainWidget::slot_forgetKey()
{
    const ZListBoxItem* item = listBox->item(listBox->currentItem());
    if (!serverMode || !item)
        return;
    const QString url = item->getSubItemText(1, 0, false) + QLatin1Char('/');
    if (!session->forgetKey(url))
        qWarning("%s: cannot forget its key", qUtf8Printable(url));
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
    catalog->trim(cacheInUse());
}

Catalog::InUse mainWidget::cacheInUse() const
{
    Catalog::InUse inUse;
    if (!serverMode)
        inUse.folder = curDir;
    inUse.index = indexMode;
    inUse.page = shownPage;
    return inUse;
}

bool mainWidget::loadServerIndex()
{
    const Catalog::IndexLoad load = catalog->loadIndex(inFront());
    // A server without an index is searched a folder at a time, without a notice.
    if (load == Catalog::IndexLoad::NotFetched)
        slot_infoArea();
    return load == Catalog::IndexLoad::Loaded;
}

void mainWidget::showIndexResults(const QList<IndexedPackage>& packages, bool updates)
{
    indexMode = false;
    listBox->clear();
    indexMode = true;
    leaveDownloads();
    updatesShown = updates;
    optionsMenu->setItemEnabled(MainMenu::UpdateAll, updates && !packages.isEmpty());
    indexResults = packages;
    resultsFrom = curDir;
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    // Every package of Updates is installed: the mark tells that a newer one waits.
    const QPixmap installed = loadPixmap(updates ? QStringLiteral("res/img/update.png")
                                                 : QStringLiteral("res/img/installed.png"));
    // Looked up once: an index may hold 100,000 packages.
    const QSet<QString> installedDirs = catalog->installedDirs();
    for (const IndexedPackage& indexed : packages)
        appendItem(installedDirs.contains(ServerLayout::packageDir(indexed.folder, indexed.name))
                       ? installed
                       : package,
                   indexedPath(indexed));
    trimCache();
}

void mainWidget::openIndexResult(int index)
{
    if (index < 0 || index >= indexResults.size())
        return;
    const IndexedPackage indexed = indexResults.at(index);
    // The package's own folder for its page, fetches and record; the results stay listed.
    curDir = indexed.folder;
    const bool installed = installPackage(indexed.name);
    curDir = resultsFrom;
    if (installed)
        showInstalled(index);
}

void mainWidget::showInstalled(int row)
{
    if (!indexMode || !updatesShown) {
        listBox->setItemPixmap(row, loadPixmap(QStringLiteral("res/img/installed.png")));
        return;
    }
    // Updated, the package leaves Updates.
    listBox->setCurrentItem(row);
    showUpdatesAgain();
}

void mainWidget::followInstall(const InstalledPackage& record)
{
    if (serverMode || downloadsMode || record.server != server)
        return;
    if (indexMode && updatesShown) {
        showUpdatesAgain();
        return;
    }
    const int row = indexMode                 ? resultRow(record.folder, record.name)
                    : record.folder == curDir ? int(entries.indexOf(record.name)) + 1 // ".." first
                                              : -1;
    if (row >= 0 && row < listBox->count())
        listBox->setItemPixmap(row, loadPixmap(QStringLiteral("res/img/installed.png")));
}

void mainWidget::showUpdatesAgain()
{
    const int row = listBox->currentItem();
    const IndexedPackage highlighted =
        row >= 0 && row < indexResults.size() ? indexResults.at(row) : IndexedPackage();
    // Also between the steps of a package of the results, which lend curDir its folder.
    const QString shown = curDir;
    curDir = resultsFrom;
    showIndexResults(catalog->updates(), true);
    curDir = shown;
    const int kept = resultRow(highlighted.folder, highlighted.name);
    listBox->setCurrentItem(kept >= 0 ? kept : qMin(row, listBox->count() - 1));
}

int mainWidget::resultRow(const QString& folder, const QString& name) const
{
    for (int row = 0; row < indexResults.size(); ++row)
        if (indexResults.at(row).folder == folder && indexResults.at(row).name == name)
            return row;
    return -1;
}

void mainWidget::enableUpdates()
{
    optionsMenu->setItemEnabled(MainMenu::Updates, catalog->hasIndex());
}
