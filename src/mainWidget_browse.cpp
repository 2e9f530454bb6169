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
#include "engine/cacheLimit.h"
#include "engine/command.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"
#include "engine/emptyDirectory.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/keptCache.h"
#include "format/gzipFile.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "menuEntries.h"
#include "serverSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <QtDebug>

void mainWidget::appendItem(const QPixmap& icon, const QString& text)
{
    ZListBoxItem* item = new ZListBoxItem(listBox, QStringLiteral("%I%M"));
    item->setPixmap(0, icon);
    item->appendSubItem(1, text, false, nullptr);
    listBox->insertItem(item, -1, true);
}

bool mainWidget::fExist(const QString& path)
{
    return QFileInfo::exists(path);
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

    QStringList servers;
    QFile file(ProgramLayout::serverListFile(prog_dir));
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine())
            if (!line.isEmpty() && line != QLatin1String(" "))
                servers.append(line);
    }
    if (servers.isEmpty()) {
        showNotyfi(lang_serv_empty, QStringLiteral("res/img/error.png"), 0);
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

    showNotyfi(lang_get_pack_list, QStringLiteral("res/img/open_with.png"), 0);
    a->processEvents();
    appendItem(loadPixmap(QStringLiteral("res/img/back.png")), QStringLiteral(".."));

    const QString list = session->cacheRoot() + ServerLayout::cachedListingFile(curDir);
    if (!fExist(list)) {
        // The whole chain: after a clear a deeper folder's parents are gone too.
        QDir().mkpath(session->cacheRoot() + curDir);
        FetchOptions options;
        options.cap = FetchCap::listing;
        const FetchOutcome fetched =
            session->fetch(list, ServerLayout::listingFile(curDir), withProgress(options));
        if (fetched != FetchOutcome::Complete) {
            showFetchFailure(fetched, lang_list_error);
            return;
        }
    }
    entries = readListing(list);
    // Looked up once, not once a row: a listing may have 100,000 of them.
    const QPixmap folder = loadPixmap(QStringLiteral("res/img/folder.png"));
    const QPixmap package = loadPixmap(QStringLiteral("res/img/pkg.png"));
    const QSet<QString> installedNames = installedPackages->namesIn(server, curDir);
    const QSet<QString> changedNames = changedIn(curDir);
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
    showNotyfi(lang_sucess, QStringLiteral("res/img/warning.png"), 1500);
    trimCache();
}

FetchOptions mainWidget::withProgress(FetchOptions options)
{
    options.screen = this;
    options.softKey = softKey;
    return options;
}

FetchOutcome mainWidget::fetch(const QString& relative, FetchOptions options)
{
    return session->fetch(session->cacheRoot() + relative, relative, withProgress(options));
}

void mainWidget::selected(int index)
{
    const ZListBoxItem* item = listBox->item(index);
    if (!item)
        return;
    const QString text = item->getSubItemText(1, 0, false);
    if (downloadsMode) {
        if (index < downloadRows.size() && queue->mayCancel(downloadRows.at(index)))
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
        if (!isRefusedName(name))
            setDir(curDir + name);
    } else if (installPackage(text)) {
        showInstalled(index);
    }
}

bool mainWidget::enterServer()
{
    const ServerSession::Entry entry = session->enter(withProgress({}));
    // A refused server is not entered: the server list stays.
    if (entry == ServerSession::Entry::Refused)
        showFetchFailure(FetchOutcome::Rejected, lang_bad_signature);
    else if (entry == ServerSession::Entry::Changed)
        showNotyfi(lang_signature_changed, QStringLiteral("res/img/error.png"), 2000);
    else if (entry == ServerSession::Entry::FutureSerial)
        showNotyfi(lang_check_date, QStringLiteral("res/img/error.png"), 2000);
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
    KeptCache(session->cacheRoot()).forgetAll();
    clearCache();
    setServer();
}

void mainWidget::clearCache()
{
    showNotyfi(lang_clearing, QStringLiteral("res/img/open_with.png"), 0);
    // A signed server's files wait for its next visit; any other's go.
    KeptCache(session->cacheRoot()).keep();
    // Nor does anything of a package that is queued or runs.
    emptyDirectory(session->cacheRoot(), KeptCache::keptName(),
                   [this](const QString& path) { return queue->holdsFile(path); });
    indexedServer.clear();
    serverIndex.clear();
}

void mainWidget::trimCache()
{
    // Only a download grows the cache: a step that fetched nothing, such as
    // a flip to a cached screenshot, leaves it within its limit.
    const qint64 received = DataCounter::instance().run();
    if (received == trimmedAtBytes)
        return;
    trimmedAtBytes = received;
    CacheLimit(session->cacheRoot(), programSettings.cacheBytes, [this](const QString& path) {
        return cacheFileInUse(path);
    }).trim();
}

bool mainWidget::cacheFileInUse(const QString& path) const
{
    if (!serverMode && path == ServerLayout::normalPath(ServerLayout::cachedListingFile(curDir)))
        return true;
    if (indexMode && path == ServerLayout::indexName())
        return true;
    return !shownPage.isEmpty() &&
           path.startsWith(ServerLayout::normalDir(shownPage) + QLatin1Char('/'));
}

bool mainWidget::loadServerIndex()
{
    if (indexedServer == server)
        return !serverIndex.isEmpty();
    indexedServer = server;
    serverIndex.clear();
    const QString index = ServerLayout::indexName();
    // A server without an index is searched a folder at a time, without a notice.
    if (!fExist(session->cacheRoot() + index) && !fetchServerIndex()) {
        slot_infoArea();
        return false;
    }
    serverIndex = readServerIndex(session->cacheRoot() + index);
    return !serverIndex.isEmpty();
}

bool mainWidget::fetchServerIndex()
{
    FetchOptions options;
    options.cap = FetchCap::listing;
    const QString packed = ServerLayout::packedIndexName();
    const FetchOutcome fetched = fetch(packed, options);
    if (fetched == FetchOutcome::Cancelled)
        return false;
    // Unpacked within the plain index's own limit, into its place in the cache.
    const std::optional<QByteArray> unpacked =
        fetched == FetchOutcome::Complete
            ? GzipFile::unpack(session->cacheRoot() + packed, MaxListingBytes)
            : std::nullopt;
    QFile::remove(session->cacheRoot() + packed);
    if (!unpacked)
        return fetch(ServerLayout::indexName(), options) == FetchOutcome::Complete;
    QFile file(session->cacheRoot() + ServerLayout::indexName());
    return file.open(QIODevice::WriteOnly) && file.write(*unpacked) == unpacked->size();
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
    QSet<QString> installedDirs;
    for (const InstalledPackage& record : installedPackages->records())
        if (record.server == server)
            installedDirs.insert(ServerLayout::packageDir(record.folder, record.name));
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
    QDir().mkpath(session->cacheRoot() + indexed.folder);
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
    showIndexResults(updatesOfServer(), true);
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

QString mainWidget::packageSumHash(const QString& folder, const QString& name) const
{
    return session->listedHash(ServerLayout::infoFile(ServerLayout::packageDir(folder, name)));
}

QSet<QString> mainWidget::changedIn(const QString& folder) const
{
    QSet<QString> changed;
    for (const InstalledPackage& record : installedPackages->records()) {
        if (record.server != server || record.folder != folder || record.sumHash.isEmpty())
            continue;
        const QString listed = packageSumHash(folder, record.name);
        if (!listed.isEmpty() && listed != record.sumHash)
            changed.insert(record.name);
    }
    return changed;
}

void mainWidget::enableUpdates()
{
    // A tree may publish its index packed only.
    const bool indexed = indexedServer == server
                             ? !serverIndex.isEmpty()
                             : !session->listedHash(ServerLayout::indexName()).isEmpty() ||
                                   !session->listedHash(ServerLayout::packedIndexName()).isEmpty();
    optionsMenu->setItemEnabled(MainMenu::Updates, indexed);
}
