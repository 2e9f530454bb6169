// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"
#include "engine/catalog.h"
#include "engine/serverSession.h"
#include "format/packageInfo.h"
#include "format/serverIndex.h"
#include "screenTexts.h"
#include "showNotice.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class DownloadQueue;
struct QueuedPackage;
class InstalledPackages;
struct InstalledPackage;
class QKeyEvent;
struct FetchRequest;
struct PackageOutcome;
enum class FetchOutcome;
class QPixmap;
class QTimer;
class ZAppInfoArea;
class ZDataSessionManager;
class ZFindField;
class ZListBox;
class ZOptionsMenu;
class ZSoftKey;
class iWidget;

// The main window: the list of servers, folders and packages, the info area
// with the path or a notice, the options menu and the soft keys. Its member
// functions are split by subject into mainWidget_*.cpp.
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
    bool fExist(const QString& path);

public slots:
    void selected(int index);
    void slot_clearCache();
    void slot_about();
    void slot_find();
    void slot_updates();
    void slot_forgetKey();
    void slot_downloads();
    void slot_updateAll();
    void slot_cancelDownload();
    void slot_installAgain();
    void findClosed();
    void slot_gprs();
    void slot_infoArea();
    void slot_quit();
    void connected();
    void connect_f();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Empties the cache under the clearing notice; the list stays as it is.
    void clearCache();
    /// Holds the cache within CacheMiB after a step, sparing what is in use.
    void trimCache();
    /// What the screen shows, which the cache's limit spares: the listing
    /// of the folder shown (or under a page), the index the results come
    /// from, the page open with its screenshots.
    Catalog::InUse cacheInUse() const;
    /// Fetches and confirms the package entry name of curDir and queues it:
    /// with nothing else queued, waits in front on it (Hide leaves it to
    /// the background). True when the installer ran and exited with status 0.
    bool installPackage(const QString& name);
    /// The package entry name of curDir as queued: its sources and record.
    /// False, with its notice, when it is not to be fetched.
    bool queuedPackage(const QString& name, const PackageInfo& page, QueuedPackage& queued);
    /// Waits in front on queue entry id: true when it was installed; false
    /// when it ended otherwise (with its notice) or was hidden.
    bool waitInFront(int id);
    /// A background entry ended: its notice, after the user's own.
    void queueEnded(int id);
    /// Shows the oldest background outcome not shown yet, when the path shows.
    void showPendingNotice();
    /// Lists the queue in place of the folder (the Downloads list).
    void showDownloads();
    /// The Downloads list gives way: the main menu is the left key's again.
    void leaveDownloads();
    /// The Downloads list's Cancel is offered on a row that may be cancelled alone.
    void offerRowEntries();
    /// The Downloads list's row of entry: its name and its state.
    QString downloadRowText(int id) const;
    /// The entry of the Downloads list's highlighted row; 0 for none.
    int currentDownload() const;
    /// Queues the indexed package (of Update all) without its page; false,
    /// with its notice, when it cannot be.
    bool queueIndexed(const IndexedPackage& indexed);
    /// Judges the chosen server's signature: false, with its notice, when
    /// it is not to be entered.
    bool enterServer();
    /// Fetches relative (a path below the server and the cache) into the cache.
    FetchOutcome fetch(const QString& relative, const FetchRequest& request);
    /// The downloads of the window's own steps: in front, with the progress
    /// on this window and Cancel on its right key.
    ServerSession::FileFetcher inFront();
    /// The page's line of the server's signature: signed with its
    /// repository, or unsigned with the key id it has; empty where it would
    /// tell nothing.
    QString signatureNote() const;
    /// The notice of a fetch that did not complete: the Cancel notice when
    /// the user cancelled it, its own for a stall or a failed check, else errorText.
    void showFetchFailure(FetchOutcome outcome, const QString& errorText);
    /// The record of the package entry name of curDir, of information page, once installed.
    InstalledPackage installRecord(const QString& name, const PackageInfo& page) const;
    /// The notice of a package job's end: the fetch's (with the package's
    /// error), NO_SPACE, INSTALL_FAILED or INSTALLED.
    void showPackageOutcome(const PackageOutcome& outcome);
    struct NoticeText {
        QString text;
        Notice kind;
    };
    /// The notice of a fetch that did not complete (showFetchFailure's).
    NoticeText fetchFailureNotice(FetchOutcome outcome, const QString& errorText) const;
    /// The notice of a package job's end (showPackageOutcome's).
    NoticeText packageOutcomeNotice(const PackageOutcome& outcome) const;
    void appendItem(const QPixmap& icon, const QString& text);
    /// The server's index, fetched into the cache once per server: false
    /// when the server has none (or it cannot be fetched or holds nothing).
    bool loadServerIndex();
    /// Lists packages of the index, with their folders, in place of the
    /// folder's listing; back leads to the folder again. updates: the list
    /// of Updates, whose packages carry the update mark.
    void showIndexResults(const QList<IndexedPackage>& packages, bool updates = false);
    /// Marks the row of a package just installed, or drops it from Updates.
    void showInstalled(int row);
    /// A package of record was installed behind the screen: its row shown
    /// (in the folder or the results) takes the installed mark, Updates is
    /// listed again.
    void followInstall(const InstalledPackage& record);
    /// Lists Updates again, the highlight on the package it was on (or on
    /// the row it was on, when that package left).
    void showUpdatesAgain();
    /// The row of results of the package entry name of folder; -1 when none.
    int resultRow(const QString& folder, const QString& name) const;
    /// Enables Updates when the server is known to have an index.
    void enableUpdates();
    /// Opens the page of the indexed package of results row index.
    void openIndexResult(int index);
    static QString linkItemText(bool up);

    iWidget* infoWidget;
    ZListBox* listBox;
    // The find field above the list, opened from the menu.
    ZFindField* findField;
    ZAppInfoArea* infoArea;
    ZOptionsMenu* optionsMenu;
    ZSoftKey* softKey;
    QList<QString> entries;
    // Whether the list shows packages of the index in place of a folder.
    bool indexMode = false;
    // The packages listed while indexMode, and the folder they were listed from.
    QList<IndexedPackage> indexResults;
    QString resultsFrom;
    // Whether indexResults is the list of Updates.
    bool updatesShown = false;
    QString curDir;
    // The package directory of the page open, ending with "/"; empty when none is.
    QString shownPage;
    QString pathText;
    // A folder's path not yet cut to the info area's width; empty once area 1 shows a path.
    QString uncutPath;
    QString language;
    // The interface texts beyond the fixed globals.
    ScreenTexts texts;
    ZDataSessionManager* linkManager;
    // The one pending return of the path text: a newer notice restarts it.
    QTimer* noticeTimer;
    bool serverMode = true;
    bool linkUp = false;
    int linkId = -1;
    // The chosen server's signature and the one way its files come into the cache.
    std::unique_ptr<ServerSession> session;
    // What the installer took: the state file of the program directory.
    std::unique_ptr<InstalledPackages> installedPackages;
    // The servers, the chosen one's files and index, and the cache's rules.
    std::unique_ptr<Catalog> catalog;
    // The packages fetched and installed in turn.
    DownloadQueue* queue = nullptr;
    // The entry waited on in front (0: none), and the ended background
    // entries whose notice has not shown yet.
    int frontEntry = 0;
    QList<PackageOutcome> pendingNotices; // of entries ended behind the screen, in turn
    // Whether the info area shows the path, not a notice.
    bool pathShown = false;
    // The Downloads list shows in place of the folder: its rows' entry ids,
    // and its menu (Cancel), the left soft key's meanwhile.
    bool downloadsMode = false;
    QList<int> downloadRows;
    ZOptionsMenu* downloadMenu = nullptr;
};
