// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/emptyDirectory.h"
#include "engine/keptCache.h"
#include "repoFixture.h"
#include "sign/signedRoot.h"
#include "sign/sumFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A signed server's files kept for its next visit: what comes back after
// the new root, and what does not.
class TestKeptCache : public QObject {
    Q_OBJECT
private slots:
    void restoredButWhatChanged_data();
    void restoredButWhatChanged();
    void unsignedCacheIsNotKept();
};

static const QString server = QStringLiteral("http://signed.example/");

static void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// games under a node, tools small enough for its pages to be listed one by one.
static SumFile table(const QByteArray& gamesNode, const QByteArray& toolsListing,
                     const QByteArray& calcPage, const QByteArray& index)
{
    SumFile sum;
    sum.setHeader({QStringLiteral("demo"), 1, QDateTime::currentDateTimeUtc().addDays(1), {}});
    sum.addEntry({gamesNode, 2, QStringLiteral("games/E2.signed")});
    sum.addEntry({toolsListing, 9, QStringLiteral("tools/E2.list")});
    sum.addEntry({QByteArray(64, '7'), 9, QStringLiteral("tools/zip/i.nfo")});
    if (!calcPage.isEmpty())
        sum.addEntry({calcPage, 9, QStringLiteral("tools/calc/i.nfo")});
    sum.addEntry({QByteArray(64, '8'), 9, QStringLiteral("hello/i.nfo")});
    sum.addEntry({index, 10, QStringLiteral("E2.idx")});
    return sum;
}

void TestKeptCache::restoredButWhatChanged_data()
{
    QTest::addColumn<QByteArray>("calcPage"); // calc's in the new table, none when gone
    QTest::newRow("a page changed") << QByteArray(64, '1');
    QTest::newRow("a page gone") << QByteArray();
}

void TestKeptCache::restoredButWhatChanged()
{
    QFETCH(QByteArray, calcPage);
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    const QByteArray b(64, 'b'), c(64, 'c'), d(64, 'd'), e(64, 'e');
    write(cache + "E2.root",
          "sig\nsig\nsig\nsig\n" + SignedRoot::signedPart(table(b, c, e, d).toText(), "/games\n"));
    write(cache + "list", "/games\n/tools\nhello\n");
    write(cache + "hello/i.nfo", "hello page\n");
    write(cache + "games/list", "chess\n//arcade\n");
    write(cache + "games/chess/i.nfo", "old page\n");
    write(cache + "games/arcade/list", "snake\n");
    write(cache + "tools/list", "zip\ncalc\n");
    write(cache + "tools/list.signed", "\nzip\ncalc\n");
    write(cache + "tools/zip/i.nfo", "zip page\n");
    write(cache + "tools/zip/screens/0.png", "zip shot\n");
    write(cache + "tools/calc/i.nfo", "calc page\n");
    write(cache + "tools/calc/screens/0.png", "calc shot\n");
    write(cache + "E2.idx", "index\n");
    const KeptCache kept(cache);
    kept.markSigned(server);
    kept.keep();
    QVERIFY(!QFile::exists(cache + "games/list"));
    emptyDirectory(cache, KeptCache::keptName());
    // games' node, tools' listing, calc's page and the index changed; zip's
    // page, hello's and games/arcade (not in the old root) did not.
    write(cache + "hello/i.nfo", "fetched already\n");
    kept.restore(server,
                 table(QByteArray(64, 'e'), QByteArray(64, 'f'), calcPage, QByteArray(64, 'f')));
    QVERIFY(!QFile::exists(cache + "games/list"));
    QVERIFY(!QFile::exists(cache + "games/chess/i.nfo"));
    QVERIFY(!QFile::exists(cache + "tools/list"));
    QVERIFY(!QFile::exists(cache + "tools/list.signed"));
    QVERIFY(!QFile::exists(cache + "tools/calc/i.nfo"));
    QVERIFY(!QFile::exists(cache + "tools/calc/screens/0.png")); // its hash was on the page
    QVERIFY(!QFile::exists(cache + "E2.idx"));
    QVERIFY(!QFile::exists(cache + "list")); // the root's listing comes with the root
    // Kept file by file, whatever else changed in its folder.
    QCOMPARE(fileContent(cache + "tools/zip/i.nfo"), "zip page\n");
    QCOMPARE(fileContent(cache + "tools/zip/screens/0.png"), "zip shot\n");
    QCOMPARE(fileContent(cache + "hello/i.nfo"), "fetched already\n");
    QCOMPARE(fileContent(cache + "games/arcade/list"), "snake\n");
    QVERIFY(!QDir(cache + KeptCache::keptName()).exists() ||
            QDir(cache + KeptCache::keptName()).isEmpty());
}

void TestKeptCache::unsignedCacheIsNotKept()
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    write(cache + "games/list", "chess\n");
    KeptCache(cache).keep();
    QVERIFY(QFile::exists(cache + "games/list")); // left for the caller to empty
    QVERIFY(!QDir(cache + KeptCache::keptName()).exists());
}

QTEST_APPLESS_MAIN(TestKeptCache)
#include "tst_keptcache.moc"
