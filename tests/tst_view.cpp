// SPDX-License-Identifier: GPL-2.0-or-later
#include "view.h"

#include <QTest>

// Checks View as a value that answers keys: next() takes a view, a key and a row and gives the
// view that follows, and offers() tells which actions a view allows. Each test is a table whose
// rows hold a start view and the expected result, and the test body runs once per row. Views are
// built by the class itself, through folderAt, serversFrom, page, serverEntry or a chain of next()
// calls. The meta-type declarations let both types be columns of those tables.
Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(View::Key)

// The window's views as values: where each key leads from each view, and
// what each view offers.
class TestView : public QObject {
    Q_OBJECT
private slots:
    void next_data();
    void next();
    void offers_data();
    void offers();
};

using Key = View::Key;

// Paths are joined with "/" and have no leading slash; the empty path is the root folder, which
// differs from the server list.
static View folder(const char* path)
{
    return View::folderAt(QString::fromUtf8(path));
}

void TestView::next_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<Key>("key");
    QTest::addColumn<QString>("row");
    QTest::addColumn<View>("next");
    // A default View is the server list, with no folder beneath it.
    const View servers;
    const View root = folder("");
    const View games = folder("games");
    const View arcade = folder("games/arcade");
    // These views are themselves made by next(), so the rows that leave them again are what pin
    // down where they came from.
    const View found = root.next(Key::Find);
    const View updates = games.next(Key::Updates);
    const View page = games.page("games", "chess");
    const View resultPage = updates.page("games/arcade", "pong");
    // The address in the row does not show in the result: choosing a server leads to its root
    // folder.
    QTest::newRow("a server") << servers << Key::Select << "http://a" << root;
    // A leading "//" marks the row as a folder, so "//arcade" in games gives games/arcade, while
    // plain "chess" below gives a page in games.
    QTest::newRow("a folder") << games << Key::Select << "//arcade" << arcade;
    QTest::newRow("a package") << games << Key::Select << "chess" << page;
    QTest::newRow("..") << arcade << Key::Select << ".." << games;
    QTest::newRow("back to the parent") << arcade << Key::Back << "" << games;
    QTest::newRow("back to the root") << games << Key::Back << "" << root;
    QTest::newRow("back to the servers") << root << Key::Back << "" << servers;
    // Here the chain of Back ends: games/arcade, games, root, servers, and then servers again.
    QTest::newRow("back on the servers") << servers << Key::Back << "" << servers;
    // As Clear cache shows them, over the folder it was chosen in.
    QTest::newRow("back on the servers over a folder")
        << View::serversFrom("games/arcade") << Key::Back << "" << games;
    // Back would return to games, but selecting a server drops the remembered folder and starts at
    // the root.
    QTest::newRow("a server over a folder")
        << View::serversFrom("games") << Key::Select << "http://a" << root;
    QTest::newRow("Find at the root") << root << Key::Find << "" << found;
    // Only the root opens a Find view; in a folder the key leaves the view as it is.
    QTest::newRow("Find in a folder filters it") << games << Key::Find << "" << games;
    QTest::newRow("back from Find") << found << Key::Back << "" << root;
    QTest::newRow("back from Updates") << updates << Key::Back << "" << games;
    QTest::newRow("Updates on the servers") << servers << Key::Updates << "" << servers;
    // Updates replaces Find instead of stacking on it, so the result equals Updates opened
    // straight from the root.
    QTest::newRow("Updates from Find") << found << Key::Updates << "" << root.next(Key::Updates);
    QTest::newRow("a result opens no folder") << updates << Key::Select << "x" << updates;
    QTest::newRow("back from a page") << page << Key::Back << "" << games;
    // The package lies in games/arcade, yet Back returns to the results the page was opened from,
    // not to the package's folder.
    QTest::newRow("back from a result's page") << resultPage << Key::Back << "" << updates;
    QTest::newRow("back from Downloads") << games.next(Key::Downloads) << Key::Back << "" << games;
    QTest::newRow("back from Downloads on the servers")
        << servers.next(Key::Downloads) << Key::Back << "" << servers;
    // Downloads keeps the folder under the results, not the results themselves, so Back skips
    // Updates and lands in games.
    QTest::newRow("back from Downloads over results")
        << updates.next(Key::Downloads) << Key::Back << "" << games;
    // A second press neither closes the view nor adds a level that Back would have to undo.
    QTest::newRow("Downloads again")
        << games.next(Key::Downloads) << Key::Downloads << "" << games.next(Key::Downloads);
    QTest::newRow("Updates from Downloads")
        << games.next(Key::Downloads) << Key::Updates << "" << updates;
    const View installed = games.next(Key::Installed);
    QTest::newRow("Installed") << games << Key::Installed << "" << installed;
    QTest::newRow("back from Installed") << installed << Key::Back << "" << games;
    QTest::newRow("Installed again") << installed << Key::Installed << "" << installed;
    QTest::newRow("Installed over results") << updates << Key::Installed << "" << installed;
    QTest::newRow("Installed gives way to Downloads")
        << installed << Key::Downloads << "" << games.next(Key::Downloads);
    QTest::newRow("Downloads give way to Installed")
        << games.next(Key::Downloads) << Key::Installed << "" << installed;
    QTest::newRow("back from an installed package's page")
        << installed.page("", "chess") << Key::Back << "" << installed;
    // A page ignores Installed, unlike folders, results and Downloads.
    QTest::newRow("Installed from a page") << page << Key::Installed << "" << page;
    const View favourites = games.next(Key::Favourites);
    QTest::newRow("Favourites") << games << Key::Favourites << "" << favourites;
    QTest::newRow("back from Favourites") << favourites << Key::Back << "" << games;
    QTest::newRow("Favourites give way to Installed")
        << favourites << Key::Installed << "" << installed;
    QTest::newRow("back from a favourite's page")
        << favourites.page("", "snake") << Key::Back << "" << favourites;
    const View adding = servers.next(Key::AddServer);
    const View editing = servers.serverEntry(1);
    QTest::newRow("Add server") << servers << Key::AddServer << "" << adding;
    // A server can be added only from the server list; in a folder the key changes nothing.
    QTest::newRow("Add server in a folder") << games << Key::AddServer << "" << games;
    QTest::newRow("back from the entry") << adding << Key::Back << "" << servers;
    QTest::newRow("back from editing") << editing << Key::Back << "" << servers;
    // The entry stays put on Select, Downloads and Updates; Back is what leaves it.
    QTest::newRow("select in the entry") << editing << Key::Select << "http://a" << editing;
    QTest::newRow("no Downloads from the entry") << adding << Key::Downloads << "" << adding;
    QTest::newRow("no Updates from the entry") << adding << Key::Updates << "" << adding;
    // The entry must carry the folder along: Back from serversFrom("games") leads to games, while
    // Back from a plain server list stays there.
    QTest::newRow("back from the entry over a folder")
        << View::serversFrom("games").next(Key::AddServer) << Key::Back << ""
        << View::serversFrom("games");
    // With no folder beneath, Downloads has nothing to look for updates in and stays, whereas over
    // games the same key gives the Updates view.
    QTest::newRow("Updates from Downloads on the servers")
        << servers.next(Key::Downloads) << Key::Updates << "" << servers.next(Key::Downloads);
}

void TestView::next()
{
    // The row is empty for keys other than Select. Views are compared with ==, so a failure names
    // the table row but prints neither view.
    QFETCH(View, view);
    QFETCH(Key, key);
    QFETCH(QString, row);
    QFETCH(View, next);
    QVERIFY(view.next(key, row) == next);
}

void TestView::offers_data()
{
    // The six flags in a row follow the order of these columns. They are all bool, so swapping two
    // of them would compile and run unnoticed.
    QTest::addColumn<View>("view");
    QTest::addColumn<bool>("downloadsMenu");
    QTest::addColumn<bool>("forgetKey");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<bool>("updateAll");
    QTest::addColumn<bool>("serverEdits");
    QTest::addColumn<bool>("entry");
    const View games = folder("games");
    // Forgetting a key and editing servers are offered on the server list and in no other row.
    QTest::newRow("servers") << View() << false << true << false << false << true << false;
    QTest::newRow("folder") << games << false << false << true << false << false << false;
    QTest::newRow("Find") << folder("").next(Key::Find) << false << false << true << false << false
                          << false;
    QTest::newRow("Updates") << games.next(Key::Updates) << false << false << true << true << false
                             << false;
    QTest::newRow("Downloads") << games.next(Key::Downloads) << true << false << true << false
                               << false << false;
    // Without a folder beneath, updates is false, in step with next(), which ignores the Updates
    // key here.
    QTest::newRow("Downloads on the servers")
        << View().next(Key::Downloads) << true << false << false << false << false << false;
    QTest::newRow("a page") << games.page("games", "chess") << false << false << true << false
                            << false << false;
    QTest::newRow("Installed") << folder("").next(Key::Installed) << false << false << true << false
                               << false << false;
    QTest::newRow("Favourites") << folder("").next(Key::Favourites) << false << false << true
                                << false << false << false;
    // All flags are false, unlike in the servers row, so Installed does open a view of its own
    // over the server list.
    QTest::newRow("Installed on the servers")
        << View().next(Key::Installed) << false << false << false << false << false << false;
    QTest::newRow("the server entry")
        << View().next(Key::AddServer) << false << false << false << false << false << true;
}

void TestView::offers()
{
    QFETCH(View, view);
    QFETCH(bool, downloadsMenu);
    QFETCH(bool, forgetKey);
    QFETCH(bool, updates);
    QFETCH(bool, updateAll);
    const View::Offers offers = view.offers();
    QCOMPARE(offers.downloadsMenu, downloadsMenu);
    QCOMPARE(offers.forgetKey, forgetKey);
    QCOMPARE(offers.updates, updates);
    QCOMPARE(offers.updateAll, updateAll);
    // QTEST fetches the named column itself, so these two need no QFETCH; the name must match the
    // one given to addColumn.
    QTEST(offers.serverEdits, "serverEdits");
    QTEST(offers.entry, "entry");
}

// No application object is created, so View must keep working without one.
QTEST_APPLESS_MAIN(TestView)
#include "tst_view.moc"
