// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ZKbMainWidget.h"
#include "format/packageInfo.h"
#include "format/serverIndex.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class InstalledPackages;
class QKeyEvent;
struct FetchOptions;
struct PackageOutcome;
enum class FetchOutcome;
class QPixmap;
class QTimer;
class ZAppInfoArea;
class ZDataSessionManager;
class ZFindField;
class ZListBox;
class ZOptionsMenu;
class ServerSession;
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
    bool fExist(const QString& path);

public slots:
    void selected(int index);
    void slot_clearCache();
    void slot_about();
    void slot_find();
    void slot_updates();
    void slot_forgetKey();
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
    /// Whether the cached page at path (below the cache, in normal form) is
    /// in use, so that the cache's limit leaves it: the listing of the
    /// folder shown (or under a page), the index the results come from, the
    /// page open with its screenshots.
    bool cacheFileInUse(const QString& path) const;
    /// Fetches, confirms and installs the package entry name of curDir: true
    /// when the installer ran and exited with status 0.
    bool installPackage(const QString& name);
    /// Judges the chosen server's signature: false, with its notice, when
    /// it is not to be entered.
    bool enterServer();
    /// Fetches relative (a path below the server and the cache) into the cache.
    FetchOutcome fetch(const QString& relative, FetchOptions options);
    /// options with the progress on this window and Cancel on its right key.
    FetchOptions withProgress(FetchOptions options);
    /// The notice of a fetch that did not complete: the Cancel notice when
    /// the user cancelled it, its own for a stall or a failed check, else errorText.
    void showFetchFailure(FetchOutcome outcome, const QString& errorText);
    /// Records the package entry name of curDir, of information page, as installed.
    void recordInstalled(const QString& name, const PackageInfo& page);
    /// The notice of a package job's end: the fetch's (with the package's
    /// error), NO_SPACE, INSTALL_FAILED or INSTALLED.
    void showPackageOutcome(const PackageOutcome& outcome);
    void appendItem(const QPixmap& icon, const QString& text);
    /// The server's index, fetched into the cache once per server: false
    /// when the server has none (or it cannot be fetched or holds nothing).
    bool loadServerIndex();
    /// Brings the server's index into the cache: E2.idx.gz unpacked where
    /// the server has it, E2.idx else.
    bool fetchServerIndex();
    /// Lists packages of the index, with their folders, in place of the
    /// folder's listing; back leads to the folder again. updates: the list
    /// of Updates, whose packages carry the update mark.
    void showIndexResults(const QList<IndexedPackage>& packages, bool updates = false);
    /// The installed packages of the server whose index names another version.
    QList<IndexedPackage> updatesOfServer() const;
    /// Marks the row of a package just installed, or drops it from Updates.
    void showInstalled(int row);
    /// The content hash of the signed page (i.signed) of the package entry
    /// name of folder, when it was fetched; empty when not, or unsigned.
    QString packageSumHash(const QString& folder, const QString& name) const;
    /// The installed packages of folder whose package changed on the server since.
    QSet<QString> changedIn(const QString& folder) const;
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
    // The index of the server indexedServer names ("" when none is read), and
    // whether the list shows its packages in place of a folder.
    QList<IndexedPackage> serverIndex;
    QString indexedServer;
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
    QString language;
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
    // The cache path of the package file the last install fetched, relative to the cache.
    QString lastPackage;
};
