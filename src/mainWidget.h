// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"
#include "engine/serverSession.h"
#include "folderList.h"
#include "format/packageInfo.h"
#include "format/serverIndex.h"
#include "heldSteps.h"
#include "installedList.h"
#include "outcomeTexts.h"
#include "resultList.h"
#include "screenTexts.h"
#include "showNotice.h"
#include "view.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BackgroundNotices;
class DataLink;
class DownloadsList;
class FavouriteEntries;
class FavouritesView;
class FrontInstall;
class HiddenDownload;
class IndexViews;
class InstallMarks;
class InstalledView;
class PackageOrder;
class PackagePrompt;
class ProgramEngine;
class QKeyEvent;
class QPixmap;
class RemovalOnScreen;
class ServerEditor;
class ServerListEntries;
class ServerListView;
class ServerVisit;
class TitleBar;
class ZFindField;
class ZListBox;
class ZOptionsMenu;
class ZSoftKey;
class iWidget;
enum class FetchOutcome;
struct InstalledPackage;
struct PackageOutcome;

// The main window: the list of the view shown (View), the title bar with the
// path or a notice, the options menu and the soft keys. Its member functions
// are split by subject into mainWidget_*.cpp; each job it hands on is a class
// of its own, and what needs no screen is the catalog's and the session's.
class mainWidget : public ZKbMainWidget {
    Q_OBJECT
public:
    mainWidget();
    ~mainWidget() override;

    void readCfg();
    void readLang();
    void setServer();
    void setDir(QString path);
    void upDir();
    /// Shows the package page of infoPath (in the cache): the package's
    /// information when the user confirmed and it names a file, else nothing.
    std::optional<PackageInfo> info(QString infoPath);
    void showNotyfi(QString text, QString icon, int ms);
    /// A notice of kind, with its icon and time.
    void notify(const QString& text, Notice kind);

public slots:
    void selected(int index);
    void slot_clearCache();
    void slot_about();
    void slot_find();
    void slot_updates();
    void slot_forgetKey();
    void slot_refresh();
    void slot_whatsNew();
    void slot_addServer();
    void slot_editServer();
    void slot_deleteServer();
    void slot_downloads();
    void slot_installed();
    void slot_favourites();
    void slot_addFavourite();
    void slot_removeFavourite();
    void slot_remove();
    void slot_updateAll();
    void findClosed();
    void slot_gprs();
    void slot_infoArea();
    void slot_rightKey();
    void slot_quit();
    /// The data link is up, as the phone tells it.
    void connected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Shows the list view next.
    void showView(const View& next);
    /// The view becomes next: its menu and left key as it offers them.
    void setView(const View& next);
    void applyOffers();
    /// Holds the cache within CacheMiB after a step, sparing what the view shows.
    void trimCache();
    /// Lists the folder at path, fetching its listing when it is not
    /// cached; the entry highlight is highlighted once it is listed.
    void openFolder(const QString& path, const QString& highlight);
    /// The folder at path listed, its listing's fetch ended as fetched.
    void listFolder(const QString& path, const QString& highlight, FetchOutcome fetched);
    /// Lists rows by fill as the view next (Installed, Favourites) titled title.
    void showRows(const View& next, const QString& title, const std::function<void()>& fill);
    /// Opens page (a Page view), its i.nfo fetched first when not cached,
    /// and queues its package when confirmed: with nothing else queued it
    /// waits in front on it, and its row takes the installed mark.
    void openPackage(const View& page);
    /// The page's i.nfo fetched as fetched: the page, and what follows it.
    void showPage(const View& page, FetchOutcome fetched);
    /// Shows title as the path.
    void showTitle(const QString& title);
    /// Lists the queue in place of the folder (the Downloads list).
    void showDownloads();
    /// The downloads of the window's own steps: in front, with the progress
    /// on this window and Cancel on its right key.
    ServerSession::FileFetcher inFront();
    /// The notice of a fetch that did not complete.
    void showFetchFailure(FetchOutcome outcome, const QString& errorText);
    /// The notice of a package job's end.
    void showPackageOutcome(const PackageOutcome& outcome);
    /// Lists packages of the index as the Results view results.
    void showResults(const View& results, const QList<IndexedPackage>& packages);
    /// Shows the hidden download's progress on its row, when its folder or
    /// results holding it are listed.
    void noteHiddenDownload();

    iWidget* infoWidget;
    ZListBox* listBox;
    // The find field above the list, opened from the menu.
    ZFindField* findField;
    TitleBar* titleBar;
    ZOptionsMenu* optionsMenu;
    ZSoftKey* softKey;
    // What the window shows, the rows of its list as the view lists them,
    // and the one way a row is appended to it.
    View view;
    FolderList folderRows;
    ResultList resultRows;
    InstalledList installedRows;
    std::function<void(const QPixmap& icon, const QString& text)> appendRow;
    // The rows' installed marks, and the lists listed anew, after an install or a removal.
    std::unique_ptr<InstallMarks> marks;
    // The folders and packages kept, and their main menu entries.
    std::unique_ptr<FavouriteEntries> favouriteEntries;
    // The Favourites view's rows and what they open.
    std::unique_ptr<FavouritesView> favouritesView;
    // The Installed view's rows listed and what they open.
    std::unique_ptr<InstalledView> installedView;
    // What the queue asks of the screen while a list is built or a notice painted.
    HeldSteps held;
    QString language;
    ScreenTexts texts;
    OutcomeTexts outcomes{texts};
    bool quitToldOfQueue = false; // Quit with downloads for the next start said so once
    // The session, the packages installed, the queue and the catalog.
    std::unique_ptr<ProgramEngine> engine;
    // RemoveLine run on an installed package, and Remove offered.
    RemovalOnScreen* removals = nullptr;
    // The data link, the Link entry's.
    DataLink* link = nullptr;
    // The package pages, and the one package waited on in front.
    std::unique_ptr<PackagePrompt> prompt;
    std::unique_ptr<PackageOrder> order;
    FrontInstall* frontInstall = nullptr;
    std::unique_ptr<HiddenDownload> hiddenDownload;
    // Find through every folder, Updates and What's new.
    std::unique_ptr<IndexViews> indexViews;
    // Entering a server, and the notices of the entries that end behind the screen.
    std::unique_ptr<ServerVisit> visit;
    // The server list's rows and the server chosen from it.
    std::unique_ptr<ServerListView> serverList;
    BackgroundNotices* background = nullptr;
    // The server list's text entry and its writes.
    ServerEditor* serverEditor = nullptr;
    // The server list's Forget key, Add server, Edit server and Delete server.
    std::unique_ptr<ServerListEntries> serverEntries;
    // The Downloads list's rows and its menu (Install again, Cancel).
    DownloadsList* downloads = nullptr;
};
