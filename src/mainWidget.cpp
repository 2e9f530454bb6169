// SPDX-License-Identifier: GPL-2.0-or-later
// The window itself: construction, the views and their keys, and quitting.
#include "mainWidget.h"

#include "QDaemonApp.h"
#include "ZFindField.h"
#include "ZJsonLine.h"
#include "ZLineEntry.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZScrollPanel.h"
#include "ZSoftKey.h"
#include "aboutPage.h"
#include "backgroundNotices.h"
#include "dataLink.h"
#include "downloadsList.h"
#include "dumpFacts.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/programDir.h"
#include "engine/programEngine.h"
#include "engine/textHelpers.h"
#include "favouriteEntries.h"
#include "favouritesView.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "frontInstall.h"
#include "hiddenDownload.h"
#include "iWidget.h"
#include "indexViews.h"
#include "installMarks.h"
#include "installedView.h"
#include "loadPixmap.h"
#include "menuEntries.h"
#include "packageOrder.h"
#include "packagePrompt.h"
#include "programConfig.h"
#include "queueOnScreen.h"
#include "removalOnScreen.h"
#include "serverEditor.h"
#include "serverListEntries.h"
#include "serverListView.h"
#include "serverVisit.h"
#include "titleBar.h"
#include "windowList.h"
#include "windowMenus.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

// Builds the window with its helpers, then turns keys, selected rows and menu entries into changes
// of view. The constructor's order matters: many helpers take references to objects made just
// before them, while callbacks read the members only when they run. After that the current view is
// asked for the next one or the one to go back to, showView lists it according to its kind, and
// setView stores it and lets applyOffers bring the soft keys and the menu into line.
mainWidget::mainWidget() : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3)
{
    resize(240, 320);
    a->installEventFilter(this);
    setMainWidgetTitle(QStringLiteral("Bundor " BUNDOR_VERSION));
    fullScreenModeChanged(false);
    QFont font;
    font.setPixelSize(15);
    setFont(font);
    // How the window's jobs give their notices.
    const auto notice = [this](const QString& text, Notice kind) { notify(text, kind); };

    // File names and commands take paths as the system's own (UTF-8) bytes;
    // main refuses a directory whose name is not UTF-8.
    prog_dir = QString::fromUtf8(programDirectory(a->argv()[0]));
    // These three steps build on each other: the settings are read from prog_dir, readLang needs
    // the language that readCfg takes from them, and the engine is given both the directory and
    // the settings.
    readCfg();
    readLang();
    engine = std::make_unique<ProgramEngine>(prog_dir, server, programSettings);
    a->setDumpFacts([this](ZJsonLine& json) { writeDumpFacts(json, engine->queue()); });
    // Quitting ends the downloads with their fetch commands and all they started.
    connect(a, &QCoreApplication::aboutToQuit, &engine->queue(), &DownloadQueue::halt);
    infoWidget = new iWidget(engine->session());
    connect(infoWidget, &iWidget::pageShown, this, &mainWidget::trimCache);
    connect(infoWidget, &iWidget::screenshotShown, this, &mainWidget::trimCache);
    infoWidget->setFavouriteTexts(texts.addFavourite, texts.removeFavourite);
    // favouriteEntries does not exist yet, as it needs the menu and the list made further down.
    // The lambda captures this and reads the member only when the signal comes, so connecting
    // early does no harm.
    connect(infoWidget, &iWidget::favouriteChosen, this,
            [this](bool added) { favouriteEntries->keepShown(added); });
    // order gets texts and language here, so both must have been read by now; the same holds for
    // the helpers below that take them.
    order = std::make_unique<PackageOrder>(engine->session(), engine->catalog(), engine->queue(),
                                           texts, outcomes, language, notice);

    QVBoxLayout* layout = getVBoxLayout();
    titleBar = new TitleBar(*this);
    connect(titleBar, &TitleBar::noticeOver, this, &mainWidget::slot_infoArea);

    listBox = newWindowList(this, texts.nothingFound);
    appendRow = [this](const QPixmap& icon, const QString& text) {
        appendListRow(*listBox, icon, text);
    };
    // When marks asks for the list anew, view itself is passed to showView, so the code that
    // follows must cope with a next that is the very object it is about to replace.
    marks = std::make_unique<InstallMarks>(view, *listBox, folderRows, resultRows, installedRows,
                                           [this] { showView(view); });
    removals = new RemovalOnScreen(
        programSettings, engine->installed(), view, *listBox, installedRows, *infoWidget, texts,
        notice, held, [this](const InstalledPackage& record) { marks->removed(record); }, this);
    // Made after removals, because it is handed removals->removal().
    prompt = std::make_unique<PackagePrompt>(*infoWidget, engine->catalog(), engine->installed(),
                                             removals->removal(), engine->session(), texts,
                                             language, notice);

    findField = new ZFindField(listBox, this);
    findField->setAlphabet(language == QLatin1String("ru") ? ZMultiTap::Cyrillic
                                                           : ZMultiTap::Latin);
    layout->addWidget(findField);
    auto* lineEntry = new ZLineEntry(this);
    layout->addWidget(lineEntry);
    serverEditor = new ServerEditor(lineEntry, engine->catalog(), texts, notice, this);
    // The server list is listed again first, so that row counts in the new list when it is
    // highlighted. A negative row leaves the highlight where setServer put it.
    connect(serverEditor, &ServerEditor::closed, this, [this](int row) {
        setServer();
        if (row >= 0)
            listBox->setCurrentItem(row);
    });
    serverEntries =
        std::make_unique<ServerListEntries>(view, *listBox, engine->session(), *serverEditor, texts,
                                            notice, [this](const View& next) { showView(next); });

    ZScrollPanel* panel = new ZScrollPanel(this, "Widget", 0, ZSkinService::clsZScrollPanel);
    panel->addChild(listBox, 0, 0);
    layout->addWidget(panel, 0, Qt::Alignment());

    link = new DataLink(notice, this);
    // Comes after link and removals, which it takes, and before favouriteEntries and the soft
    // keys, which take the menu in turn.
    optionsMenu = windowMainMenu(this, *link, texts, removals->isOffered());
    favouriteEntries = std::make_unique<FavouriteEntries>(prog_dir, *optionsMenu, view, *listBox,
                                                          folderRows, resultRows);
    downloads = new DownloadsList(engine->queue(), outcomes, texts, *listBox, this);
    // The list tells nothing of its highlight moving: the entries are set as the menu opens.
    connect(optionsMenu, &ZOptionsMenu::aboutToShow, this, [this] { favouriteEntries->offer(); });
    connect(optionsMenu, &ZOptionsMenu::aboutToShow, this,
            [this] { removals->offer(*optionsMenu); });

    softKey = windowSoftKeys(this, optionsMenu, serverEditor);
    // The steps of an install in front go through held, the same object that removals, serverList
    // and QueueOnScreen are given, so that all of them hold back together while a list is being
    // built or a notice painted.
    frontInstall = new FrontInstall(
        engine->queue(), this, softKey, texts, outcomes, notice,
        [this](const std::function<void()>& step) { held.run(step); }, this);
    hiddenDownload = std::make_unique<HiddenDownload>(engine->queue(), *frontInstall, texts);
    visit = std::make_unique<ServerVisit>(engine->session(), engine->catalog(), engine->queue(),
                                          outcomes, inFront(), notice, view);
    ServerListView::Screen serverListScreen;
    serverListScreen.setView = [this](const View& next) { setView(next); };
    serverListScreen.showTitle = [this](const QString& title) { showTitle(title); };
    serverListScreen.notify = notice;
    serverListScreen.openRoot = [this] { setDir(QString()); };
    serverListScreen.append = appendRow;
    // The screen is moved in, as no other view needs it; its functions must all be set before this
    // point.
    serverList =
        std::make_unique<ServerListView>(engine->catalog(), engine->session(), *visit, view,
                                         *listBox, held, std::move(serverListScreen));
    ListScreen listScreen;
    listScreen.showRows = [this](const View& next, const QString& title,
                                 const std::function<void()>& fill) {
        showRows(next, title, fill);
    };
    listScreen.append = appendRow;
    listScreen.openFolder = [this](const QString& folder) { setDir(folder); };
    listScreen.openPage = [this](const View& page) { openPackage(page); };
    // listScreen is passed on without std::move, because the Installed view below needs the same
    // functions; moved from here, it could reach that view empty.
    favouritesView = std::make_unique<FavouritesView>(favouriteEntries->kept(), texts.favourites,
                                                      view, *visit, listScreen);
    installedView = std::make_unique<InstalledView>(engine->catalog(), installedRows,
                                                    texts.installedList, view, *visit, listScreen);
    IndexViews::Screen indexScreen;
    indexScreen.showResults = [this](const View& results, const QList<IndexedPackage>& packages) {
        showResults(results, packages);
    };
    indexScreen.showTitle = [this](const QString& title) { showTitle(title); };
    indexScreen.showPath = [this] { slot_infoArea(); };
    indexViews = std::make_unique<IndexViews>(engine->catalog(), inFront(), view, texts,
                                              std::move(indexScreen));
    background = new BackgroundNotices(
        *titleBar, [this](const PackageOutcome& outcome) { showPackageOutcome(outcome); }, this);
    QueueOnScreen::Screen screen;
    // The queue can change while any view is shown. Without the test of the kind, a change would
    // put the downloads in place of the folder or results the user is looking at.
    screen.relistDownloads = [this] {
        if (view.kind() == View::Kind::Downloads)
            showDownloads();
    };
    screen.showPath = [this] { slot_infoArea(); };
    screen.noteRow = [this] { noteHiddenDownload(); };
    screen.installed = [this](const InstalledPackage& record) { marks->installedBehind(record); };
    new QueueOnScreen(engine->queue(), *frontInstall, *hiddenDownload, *titleBar, *background, held,
                      std::move(screen), this);

    connect(listBox, &ZListBox::selected, this, &mainWidget::selected);
    connect(findField, &ZFindField::closed, this, &mainWidget::findClosed);

    // Decoded with the server list's icon, while the program starts: every
    // folder shows them, and the first one opened need not wait for them.
    for (const char* icon : {"res/img/back.png", "res/img/folder.png", "res/img/pkg.png"})
        loadPixmap(QLatin1String(icon));
    // Comes last, because showing a view needs the helpers made above: setView, for one, ends in
    // applyOffers, which uses softKey, optionsMenu, favouriteEntries and removals without testing
    // for null.
    setServer();
}

// Never reached in a normal run: the window lives as long as the process.
mainWidget::~mainWidget() = default;

// F3 goes back from every view, also from one whose right soft key reads Quit; view.back() decides
// where that leads.
void mainWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3)
        upDir();
}

// Both tests compare the old view with next, so view may be replaced only after them. When next is
// view itself, the kinds are equal, neither test holds, and a list shown anew loses nothing.
void mainWidget::setView(const View& next)
{
    // The ends seen in the Downloads list leave it once it gives way, after
    // the ends signalled so far have been taken (their notices and ticks),
    // which comes from the event loop.
    if (view.kind() == View::Kind::Downloads && next.kind() != View::Kind::Downloads) {
        // The queue is the timer's context object, so the call is dropped should the queue be
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, &engine->queue(), &DownloadQueue::forgetSeen);
        downloads->clear();
    }
    if (view.kind() == View::Kind::ServerEntry && next.kind() != View::Kind::ServerEntry)
        serverEditor->close();
    view = next;
    applyOffers();
}

void mainWidget::applyOffers()
{
    const View::Offers offers = view.offers();
    // A server's text entry comes first: its left key has no menu and reads as Back. Otherwise the
    // Downloads list brings its own menu, and every other view has the main one.
    softKey->setOptMenu(ZSoftKey::LEFT, offers.entry           ? nullptr
                                        : offers.downloadsMenu ? downloads->menu()
                                                               : optionsMenu);
    softKey->setText(ZSoftKey::LEFT, offers.entry ? texts.back : lang_options);
    // slot_rightKey tests entry and backKey in this same order. Change both together, or the label
    // will name something other than what the key does.
    softKey->setText(ZSoftKey::RIGHT, offers.entry     ? texts.ok
                                      : offers.backKey ? texts.back
                                                       : lang_quit);
    for (const int edit : {MainMenu::AddServer, MainMenu::EditServer, MainMenu::DeleteServer})
        optionsMenu->setItemEnabled(edit, offers.serverEdits);
    // Set here for the new view and once more as the menu opens, since these two also depend on
    // the highlighted row, which can move without the view changing.
    favouriteEntries->offer();
    removals->offer(*optionsMenu);
    optionsMenu->setItemEnabled(MainMenu::ForgetKey, offers.forgetKey);
    optionsMenu->setItemEnabled(MainMenu::Refresh, offers.refresh);
    // An entry only when there is something new.
    optionsMenu->setItemEnabled(MainMenu::WhatsNew,
                                offers.news && !engine->catalog().news().isEmpty());
    // resultRows is read at this moment: rows filled after setView count only from the next
    // applyOffers on.
    optionsMenu->setItemEnabled(MainMenu::UpdateAll, offers.updateAll && !resultRows.isEmpty());
    optionsMenu->setItemEnabled(MainMenu::Updates, offers.updates && engine->catalog().hasIndex());
}

void mainWidget::showView(const View& next)
{
    // There is no default, so that a compiler can warn when a new View::Kind is not handled. Some
    // cases call setView here, while the others leave the change of view to the function they
    // call.
    switch (next.kind()) {
    case View::Kind::Servers:
        setServer();
        break;
    case View::Kind::Folder:
        setDir(next.folder());
        break;
    case View::Kind::Results:
        showResults(next, indexViews->packages(next));
        break;
    case View::Kind::Downloads:
        // view must already be Downloads when the list is built, as relistDownloads lists again
        // only for that kind.
        setView(next);
        showDownloads();
        showTitle(texts.downloads);
        break;
    case View::Kind::Installed:
        installedView->show(next);
        break;
    case View::Kind::Favourites:
        favouritesView->show(next);
        break;
    case View::Kind::Page:
        openPackage(next);
        break;
    case View::Kind::ServerEntry:
        setView(next);
        serverEditor->open(next.serverRow());
        // A negative serverRow means a server to be added, zero or more the row of the one being
        // edited.
        showTitle(next.serverRow() < 0 ? texts.addServer : texts.editServer);
        break;
    }
}

void mainWidget::upDir()
{
    const View back = view.back();
    // The entry of the folder left, in the parent's listing, stays highlighted.
    const bool intoParent =
        (view.kind() == View::Kind::Folder || view.kind() == View::Kind::Servers) &&
        back.kind() == View::Kind::Folder && view.folder().size() > back.folder().size();
    // openFolder is called directly, because showView reaches a folder through setDir, which takes
    // no entry to highlight.
    if (intoParent)
        openFolder(back.folder(), QLatin1Char('/') + view.folder().mid(back.folder().size()));
    else
        showView(back);
}

void mainWidget::selected(int index)
{
    // An index without an item, as in an empty list, selects nothing.
    const ZListBoxItem* item = listBox->item(index);
    if (!item)
        return;
    const QString text = item->getSubItemText(1, 0, false);
    switch (view.kind()) {
    case View::Kind::Downloads: {
        // A row that offers something opens the Downloads menu by pressing the left key, to which
        // applyOffers has given that menu; any other row does nothing.
        if (downloads->offersOn(index))
            softKey->press(ZSoftKey::LEFT);
        return;
    }
    case View::Kind::Installed:
        installedView->open(index);
        return;
    case View::Kind::Favourites:
        favouritesView->open(index);
        return;
    case View::Kind::Results:
        // A row that stands for no package gives none, and selecting it does nothing.
        if (const std::optional<IndexedPackage> found = resultRows.package(index))
            openPackage(view.page(found->folder, found->name));
        return;
    case View::Kind::Servers:
        serverList->choose(text);
        return;
    // The kinds above have returned, so only here is the text read as a line of a folder: "..",
    // "/" and a name for a folder, or a bare name for a package.
    case View::Kind::Folder:
    case View::Kind::Page:
    case View::Kind::ServerEntry:
        break;
    }
    if (text == QLatin1String("..")) {
        upDir();
        return;
    }
    // A name that climbs out of its folder is no entry of it.
    if (isRefusedName(isFolderEntry(text) ? text.mid(1) : text))
        return;
    // The text goes on with its "/" still in front, though the check above looked at the name
    // alone: "/games" is a folder and "games" a package, and the view has to tell them apart.
    showView(view.next(View::Key::Select, text));
}

void mainWidget::slot_find()
{
    // While the field is open, a second Find is ignored. The field opens only when find calls
    // back, with the number of fixed rows that it passes.
    if (!findField->isOpen())
        indexViews->find([this](int fixedRows) { findField->open(fixedRows); });
}

void mainWidget::findClosed()
{
    // Back from the results is back at the root they were found from.
    if (view.kind() == View::Kind::Results)
        upDir();
}

void mainWidget::slot_updates()
{
    indexViews->updates();
}

void mainWidget::slot_whatsNew()
{
    indexViews->news();
}

void mainWidget::slot_downloads()
{
    // The new view is made from the current one rather than from nothing, so that going back leads
    // to where the list was opened. Installed and Favourites do the same.
    showView(view.next(View::Key::Downloads));
}

void mainWidget::slot_installed()
{
    showView(view.next(View::Key::Installed));
}

void mainWidget::slot_favourites()
{
    showView(view.next(View::Key::Favourites));
}

void mainWidget::slot_rightKey()
{
    // Bundor's own lists lead back to where they were opened from.
    if (view.offers().entry)
        serverEditor->take();
    else if (view.offers().backKey)
        upDir();
    else
        slot_quit();
}

void mainWidget::slot_quit()
{
    // The queue outlives a quit: said once, and the next Quit quits.
    if (engine->queue().goesOnNextStart() && !quitToldOfQueue) {
        // Set before the notice and not cleared here, so the next call skips this branch even if
        // the queue still goes on at the next start.
        quitToldOfQueue = true;
        notify(texts.queueKept, Notice::Outcome);
        return;
    }
    // slot_gprs toggles the link, so the test keeps a quit from bringing up a link that is down.
    if (link->isUp())
        slot_gprs();
    // Quitting emits aboutToQuit, which the constructor has connected to the queue's halt; the
    // downloads need no stopping here.
    a->quit();
}

void mainWidget::readCfg()
{
    programSettings = readProgramSettings(prog_dir);
    language = interfaceLanguage(programSettings);
}

void mainWidget::readLang()
{
    // Uses the language set by readCfg, which therefore has to run first.
    texts = readInterfaceTexts(prog_dir, language);
}

void mainWidget::slot_gprs()
{
    link->toggle();
}

void mainWidget::connected()
{
    link->connected();
}

void mainWidget::slot_about()
{
    // Neither showView nor setView is called, so view stays what it was, and going back still
    // starts from there.
    showAboutPage(*infoWidget, texts, language);
}
