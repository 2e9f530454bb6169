// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "engine/catalog.h"
#include "engine/downloadQueue.h"
#include "engine/installedPackages.h"
#include "format/gzipFile.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "format/sha256.h"
#include "repoFixture.h"
#include "testFiles.h"
#include "tmpfsMount.h"
#include "waitFor.h"

#include <QDir>
#include <QFile>

#include <memory>

// The catalog without a window: the server list, the index fetched once per
// server (packed or plain), Updates and the files the cache's limit spares.
// The server is a folder, named as a host by a fetch script that copies from it.
class TestCatalog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void servers_data();
    void servers();
    void index_data();
    void index();
    void indexNotKeptCut();
    void updates();
    void inUse_data();
    void inUse();

private:
    QStringList takeFetched();

    QTemporaryDir servers_;
    // Built once in initTestCase() and shared by the cases; init() clears what one leaves in the
    // catalog. Declared in this order, the catalog is destroyed before the session and the
    // installed packages it was given.
    std::unique_ptr<InstalledPackages> installed;
    DownloadQueue* queue = nullptr;
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<Catalog> catalog;
};

// Makes the asynchronous load a plain call: waits until the catalog calls done, and returns what
// it was given.
static Catalog::IndexLoad loadIndex(Catalog& catalog)
{
    return waitFor<Catalog::IndexLoad>(
        [&](std::function<void(Catalog::IndexLoad)> done) { catalog.loadIndex(plainFetch, done); });
}

// One package a line, its fields parted by tabs: folder, name, version, title. pad's folder is
// empty, as in its record in updates().
static const QByteArray indexText = "games\tchess\t2.0\tChess\n\tpad\t1.0\tPad\n";

// Returns the URLs fetched since the last call, in order: reading the log also removes it, so a
// case sees its own fetches alone. No fetch since then gives an empty list, which index() relies
// on.
QStringList TestCatalog::takeFetched()
{
    const QString log = servers_.filePath(QStringLiteral("fetched"));
    const QStringList urls =
        QString::fromUtf8(fileContent(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile::remove(log);
    return urls;
}

void TestCatalog::initTestCase()
{
    const QString script = servers_.filePath(QStringLiteral("fetch.sh"));
    QVERIFY(QFile::copy(QStringLiteral(BUNDOR_TEST_DATA "/scripts/fetch-from-folders.sh"), script));
    // The placeholders are joined on with +, not filled by arg(): they stay in the template for
    // each fetch to fill.
    wget = QStringLiteral("sh ") + script + QStringLiteral(" %1 %2");
    installed = std::make_unique<InstalledPackages>(ProgramLayout::installedState(prog_dir));
    queue = new DownloadQueue(programSettings, *installed, prog_dir, this);
    session = std::make_unique<ServerSession>(prog_dir, server);
    catalog =
        std::make_unique<Catalog>(prog_dir, server, *session, *installed, *queue, programSettings);
    // Each host has one form of the index, so that the packed and the plain path are tested apart.
    // The line for empty has no tabs and yields no package; nowhere gets no folder, so its fetches
    // fail.
    QVERIFY(writeFile(servers_.filePath(QStringLiteral("plain/E2.idx")), indexText));
    QVERIFY(writeFile(servers_.filePath(QStringLiteral("packed/E2.idx.gz")),
                      GzipFile::pack(indexText)));
    QVERIFY(writeFile(servers_.filePath(QStringLiteral("empty/E2.idx")), "no fields\n"));
}

// The catalog asks for a server's index once, so without clearAll() a case could meet the outcome
// of an earlier one. The log is read just to empty it.
void TestCatalog::init()
{
    catalog->clearAll();
    takeFetched();
}

void TestCatalog::servers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("servers");
    QTest::newRow("in order") << QByteArray("http://a/\nftp://b/\n")
                              << QStringList{"http://a/", "ftp://b/"};
    // A line of one blank counts as blank too, and the last address needs no newline after it.
    QTest::newRow("blank lines left out")
        << QByteArray("\nhttp://a/\n \n\nftp://b/") << QStringList{"http://a/", "ftp://b/"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestCatalog::servers()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, servers);
    QVERIFY(writeFile(ProgramLayout::serverListFile(prog_dir), file));
    QCOMPARE(catalog->servers(), servers);
}

void TestCatalog::index_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("load");
    QTest::addColumn<QStringList>("fetched");
    QTest::addColumn<int>("packages");
    // The URLs a load must ask for, in order: the packed index first, the plain one when the
    // packed is not to be had.
    const auto asked = [](const char* host, bool plain) {
        const QString base = QStringLiteral("http://%1/").arg(QLatin1String(host));
        QStringList urls{base + QStringLiteral("E2.idx.gz")};
        if (plain)
            urls.append(base + QStringLiteral("E2.idx"));
        return urls;
    };
    QTest::newRow("packed") << "packed" << int(Catalog::IndexLoad::Loaded) << asked("packed", false)
                            << 2;
    QTest::newRow("plain") << "plain" << int(Catalog::IndexLoad::Loaded) << asked("plain", true)
                           << 2;
    QTest::newRow("none") << "nowhere" << int(Catalog::IndexLoad::NotFetched)
                          << asked("nowhere", true) << 0;
    // A file came but held no package: Empty, as distinct from NotFetched, where no file came.
    QTest::newRow("nothing in it")
        << "empty" << int(Catalog::IndexLoad::Empty) << asked("empty", true) << 0;
}

void TestCatalog::index()
{
    QFETCH(QString, host);
    QFETCH(int, load);
    QFETCH(QStringList, fetched);
    QFETCH(int, packages);
    // The catalog and the session were built before this and follow the variable, so setting it is
    // how a case changes server.
    server = QStringLiteral("http://") + host + QLatin1Char('/');
    QCOMPARE(int(loadIndex(*catalog)), load);
    QCOMPARE(takeFetched(), fetched);
    QCOMPARE(catalog->index().size(), packages);
    // The packed form is not kept in the cache, whichever way the load ended.
    QVERIFY(!QFile::exists(session->cacheRoot() + ServerLayout::packedIndexName()));
    // Once per server: asked again, it fetches nothing (and fails no fetch).
    const int again =
        load == int(Catalog::IndexLoad::NotFetched) ? int(Catalog::IndexLoad::Empty) : load;
    QCOMPARE(int(loadIndex(*catalog)), again);
    QCOMPARE(takeFetched(), QStringList());
    QCOMPARE(catalog->hasIndex(), packages > 0);
}

void TestCatalog::indexNotKeptCut()
{
    // Packed, a page; unpacked, more than the packed one's removal frees.
    QByteArray text;
    // Lines this alike pack small: the 3000 are 76890 bytes plain, about 19 pages of 4096, and fit
    // easily into the 1 MiB mounted below while it is not filled.
    for (int i = 0; i < 3000; ++i)
        text += "games\tp" + QByteArray::number(i) + "\t1.0\tA package\n";
    QVERIFY(writeFile(servers_.filePath(QStringLiteral("large/E2.idx.gz")), GzipFile::pack(text)));
    server = QStringLiteral("http://large/");
    // Unmounted when the function ends, also by a failed check or a skip, as both return from it.
    const TmpfsMount disk(session->cacheRoot(), 1024 * 1024);
    REQUIRE_TMPFS(disk);
    // The disk fills as the packed index lands: the unpacked one finds no room...
    const ServerSession::FileFetcher filling = [&disk](const QString& local, const QString& url,
                                                       const FetchRequest& request,
                                                       ServerSession::Done done) {
        // fill() must run before done(): the catalog unpacks once it hears of the outcome, and by
        // then the disk has to be full.
        plainFetch(local, url, request, [&disk, done](FetchOutcome outcome) {
            disk.fill();
            done(outcome);
        });
    };
    QCOMPARE(waitFor<Catalog::IndexLoad>([&](std::function<void(Catalog::IndexLoad)> done) {
                 catalog->loadIndex(filling, done);
             }),
             Catalog::IndexLoad::NotFetched);
    QVERIFY(!QFile::exists(session->cacheRoot() + ServerLayout::indexName()));
    // ...and with room again it is fetched anew, never read cut.
    disk.empty();
    // Without clear() the next load would fetch nothing, as index() shows for a failed one. The
    // log is emptied so that the second try's URL stands alone.
    catalog->clear();
    takeFetched();
    QCOMPARE(loadIndex(*catalog), Catalog::IndexLoad::Loaded);
    QCOMPARE(takeFetched(), QStringList{QStringLiteral("http://large/E2.idx.gz")});
    QCOMPARE(catalog->index().size(), 3000);
}

void TestCatalog::updates()
{
    server = QStringLiteral("http://plain/");
    QVERIFY(loadIndex(*catalog) == Catalog::IndexLoad::Loaded);
    // chess has another version on the server, pad the same; the other
    // server's chess is not this one's.
    QVERIFY(installed->record({server, "games", "chess", "1.0", "", QDateTime(), ""}));
    QVERIFY(installed->record({server, "", "pad", "1.0", "", QDateTime(), ""}));
    QVERIFY(installed->record({"http://packed/", "games", "chess", "1.0", "", QDateTime(), ""}));
    QVERIFY(installed->record({"http://kept/", "games", "chess", "1.0", "", QDateTime(), ""}));
    QVERIFY(installed->record({"http://kept/", "", "pad", "1.0", "", QDateTime(), ""}));
    // Another server's index as its last visit kept it: chess at 2.0, pad as recorded.
    QVERIFY(writeFile(session->cacheRoot() + QStringLiteral(".kept/") +
                          QString::fromLatin1(Sha256::of({"http://kept/"}).toHex()) +
                          QStringLiteral("/E2.idx"),
                      "games\tchess\t2.0\tChess\n\tpad\t1.0\tA pad\n"));
    // Just chess differs for the plain server: 1.0 installed, 2.0 offered. pad is equal, and the
    // records of the two other servers do not count.
    const QList<IndexedPackage> updates = catalog->updates();
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().name, QStringLiteral("chess"));
    QCOMPARE(catalog->installedDirs(), QSet<QString>({ServerLayout::packageDir("games", "chess"),
                                                      ServerLayout::packageDir("", "pad")}));
    // The Installed list: every server's, newest first, marked where this
    // server's index names another version, or another's kept one does; a
    // server with nothing kept is not marked.
    QStringList listed;
    // One string a record, a star where newer is set, so that order and marks are compared at
    // once. The records were made without a date: newest first is the reverse of their recording,
    // from kept's pad back to plain's chess.
    for (const Catalog::InstalledEntry& entry : catalog->installed())
        listed << entry.record.server + entry.record.name +
                      (entry.newer ? QStringLiteral("*") : QString());
    QCOMPARE(listed, (QStringList{"http://kept/pad", "http://kept/chess*", "http://packed/chess",
                                  "http://plain/pad", "http://plain/chess*"}));
}

void TestCatalog::inUse_data()
{
    QTest::addColumn<QString>("folder"); // "-": no folder shown
    QTest::addColumn<bool>("index");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("used");
    const QString listing = ServerLayout::normalPath(ServerLayout::cachedListingFile("games"));
    QTest::newRow("the folder's listing") << "games" << false << "" << listing << true;
    QTest::newRow("another folder's") << "apps" << false << "" << listing << false;
    QTest::newRow("no folder") << "-" << false << "" << listing << false;
    QTest::newRow("the index of results") << "-" << true << "" << ServerLayout::indexName() << true;
    // An empty folder is the root's listing being shown, which does not use the index.
    QTest::newRow("the index without") << "" << false << "" << ServerLayout::indexName() << false;
    QTest::newRow("the page's screenshot") << "" << false << "/games/chess/"
                                           << "games/chess/screens/0.png" << true;
    // chess2 starts with chess: the page's closing slash keeps the two apart.
    QTest::newRow("another page's") << "" << false << "/games/chess/"
                                    << "games/chess2/i.nfo" << false;
}

void TestCatalog::inUse()
{
    QFETCH(QString, folder);
    QFETCH(bool, index);
    QFETCH(QString, page);
    QFETCH(QString, path);
    QFETCH(bool, used);
    Catalog::InUse inUse;
    // folder stays unset for the dash: an empty one is a folder too, the root, and must not be
    // confused with none.
    if (folder != QLatin1String("-"))
        inUse.folder = folder;
    inUse.index = index;
    inUse.page = page;
    QCOMPARE(Catalog::fileInUse(inUse, path), used);
}

BUNDOR_TEST_MAIN(TestCatalog)
#include "tst_catalog.moc"
