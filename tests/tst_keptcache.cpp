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
    void restoredButWhatChanged();
    void unsignedCacheIsNotKept();
};

static const QString server = QStringLiteral("http://signed.example/");

// Makes the missing parent directories too, so a test can name files in any order. The file is
// closed when the helper returns.
static void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Builds a root's table in which only three hashes vary: those of the games listing, the tools
// listing and the index. Comparing an old and a new table then comes down to these arguments.
static SumFile table(const QByteArray& gamesNode, const QByteArray& toolsNode,
                     const QByteArray& index)
{
    SumFile sum;
    sum.setHeader({QStringLiteral("demo"), 1, QDateTime::currentDateTimeUtc().addDays(1), {}});
    sum.addEntry({QByteArray(64, 'a'), 1, QStringLiteral("E2.list")});
    sum.addEntry({gamesNode, 2, QStringLiteral("games/E2.list")});
    sum.addEntry({toolsNode, 1, QStringLiteral("tools/E2.list")});
    sum.addEntry({index, 10, QStringLiteral("E2.idx")});
    return sum;
}

void TestKeptCache::restoredButWhatChanged()
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    const QByteArray b(64, 'b'), c(64, 'c'), d(64, 'd');
    // The old root on disk: four signature lines, then the signed part made from the old table and
    // the top listing.
    write(cache + "E2.root",
          "sig\nsig\nsig\nsig\n" + SignedRoot::signedPart(table(b, c, d).toText(), "/games\n"));
    write(cache + "list", "/games\n/tools\n");
    write(cache + "games/list", "chess\n//arcade\n");
    write(cache + "games/chess/i.nfo", "old page\n");
    write(cache + "games/arcade/list", "snake\n");
    write(cache + "tools/list", "zip\n");
    write(cache + "tools/zip/i.nfo", "zip page\n");
    write(cache + "E2.idx", "index\n");
    const KeptCache kept(cache);
    // The mark names the server, and restore below is called with the same one.
    kept.markSigned(server);
    kept.keep();
    // Keeping moves the files out of their places, so a listing is not found there until restore
    // puts it back.
    QVERIFY(!QFile::exists(cache + "games/list"));
    // The directory of kept files is named as the exception; without it there would be nothing to
    // restore.
    emptyDirectory(cache, KeptCache::keptName());
    // games and the index changed, tools and games/arcade (not in the old root) did not.
    write(cache + "tools/zip/i.nfo", "fetched already\n");
    // Against the old table, games goes from b to e and the index from d to f, while tools stays
    // at c. So tools comes back, and the games listing, the page of chess and the index do not.
    kept.restore(server, table(QByteArray(64, 'e'), c, QByteArray(64, 'f')));
    QVERIFY(!QFile::exists(cache + "games/list"));
    QVERIFY(!QFile::exists(cache + "games/chess/i.nfo"));
    QVERIFY(!QFile::exists(cache + "E2.idx"));
    QVERIFY(!QFile::exists(cache + "list")); // the root's listing comes with the root
    QCOMPARE(fileContent(cache + "tools/list"), "zip\n");
    // A file that is already in place wins over the kept one: the old zip page does not replace
    // it.
    QCOMPARE(fileContent(cache + "tools/zip/i.nfo"), "fetched already\n");
    QCOMPARE(fileContent(cache + "games/arcade/list"), "snake\n");
    // Kept files that were not restored must be gone as well, not left behind for a later visit.
    QVERIFY(!QDir(cache + KeptCache::keptName()).exists() ||
            QDir(cache + KeptCache::keptName()).isEmpty());
}

void TestKeptCache::unsignedCacheIsNotKept()
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    // No root and no mark here, just a listing, so keep has to leave the cache alone and make no
    // directory.
    write(cache + "games/list", "chess\n");
    KeptCache(cache).keep();
    QVERIFY(QFile::exists(cache + "games/list")); // left for the caller to empty
    QVERIFY(!QDir(cache + KeptCache::keptName()).exists());
}

QTEST_APPLESS_MAIN(TestKeptCache)
#include "tst_keptcache.moc"
