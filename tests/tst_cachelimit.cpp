// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/cacheLimit.h"
#include "testFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

// A cached file as a case lays it out: its size and how long ago it was last used.
struct CachedFile {
    // Relative to the cache folder, the form CacheLimit's predicate and counts() take.
    QString path;
    qint64 bytes;
    int ageSeconds;
};

// The cache held within its limit: which pages go, in which order, and
// which never do.
class TestCacheLimit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void trimmed_data();
    void trimmed();
    void sparedPagesCountAsUsed();
    void counts_data();
    void counts();

private:
    void lay(const QList<CachedFile>& files);
    QStringList left() const;

    std::unique_ptr<QTemporaryDir> dir;
    // Ends in a slash, so that lay() can append to it and left() can cut it off by length.
    QString cache;
};

// Sets access and modification time alike. Ages meant to differ lie tens of seconds apart, so a
// clock second passing between two calls leaves their order alone.
static void setAge(const QString& path, int ageSeconds)
{
    const timespec now = {time(nullptr) - ageSeconds, 0};
    const timespec times[2] = {now, now};
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Gives each case a fresh folder; replacing the old QTemporaryDir removes its files from disk, so
// no case sees another's pages. The cache folder itself is made by writeFile() in lay().
void TestCacheLimit::init()
{
    dir = std::make_unique<QTemporaryDir>();
    cache = dir->path() + QStringLiteral("/cache/");
}

void TestCacheLimit::lay(const QList<CachedFile>& files)
{
    for (const CachedFile& file : files) {
        QVERIFY(writeFile(cache + file.path, QByteArray(file.bytes, 'x')));
        // After the write, which would otherwise stamp the file as used just now.
        setAge(cache + file.path, file.ageSeconds);
    }
}

// Lists what is on disk, relative to the cache. Hidden is needed to walk into .kept, whose name
// starts with a dot. The iterator promises no order, so the list is sorted, and the kept column
// must be written in that order: .kept, E2, games, list.
QStringList TestCacheLimit::left() const
{
    QStringList files;
    QDirIterator walk(cache, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next().mid(cache.size());
    files.sort();
    return files;
}

void TestCacheLimit::trimmed_data()
{
    QTest::addColumn<QList<CachedFile>>("files");
    QTest::addColumn<QStringList>("spared");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<qint64>("bytesAfter");

    // Three pages of 100 bytes, "a" used longest ago, "c" last.
    const QList<CachedFile> three = {
        {"a/list", 100, 300}, {"b/list", 100, 200}, {"c/list", 100, 100}};
    // 300 bytes against 150: a goes and leaves 200, still over, then b goes and leaves 100.
    QTest::newRow("least recently used first")
        << three << QStringList() << qint64(150) << QStringList{"c/list"} << qint64(100);
    // a is passed over: b goes (200 left), then c, though last used, as 200 is still above 150.
    QTest::newRow("spared, though the oldest")
        << three << QStringList{"a/list"} << qint64(150) << QStringList{"a/list"} << qint64(100);
    // 300 is not above 300, so nothing goes.
    QTest::newRow("exactly at the limit")
        << three << QStringList() << qint64(300) << QStringList{"a/list", "b/list", "c/list"}
        << qint64(300);
    // One byte too many costs a whole page: a goes, 200 remain.
    QTest::newRow("one byte over")
        << three << QStringList() << qint64(299) << QStringList{"b/list", "c/list"} << qint64(200);
    // The limit gives way to the spared pages: c goes, and the 200 bytes of a and b stay although
    // 0 are allowed.
    QTest::newRow("nothing but spared left")
        << three << QStringList{"a/list", "b/list"} << qint64(0) << QStringList{"a/list", "b/list"}
        << qint64(200);
    // A kept server's pages are the cache's too: they count, and go by their use.
    QTest::newRow("kept folder counted")
        << QList<CachedFile>{{".kept/abc/games/list", 200, 50},
                             {".kept/abc/games/chess/i.nfo", 100, 400},
                             {"list", 100, 10}}
        << QStringList{"list"} << qint64(300) << QStringList{".kept/abc/games/list", "list"}
        << qint64(300);
    // A listing and its proof are one page: both go, and their sizes add up.
    QTest::newRow("proof goes with its page")
        << QList<CachedFile>{{"games/list", 100, 300},
                             {"games/list.signed", 150, 300},
                             {"games/chess/i.nfo", 100, 100},
                             {"games/chess/i.nfo.signed", 100, 100}}
        << QStringList() << qint64(249)
        << QStringList{"games/chess/i.nfo", "games/chess/i.nfo.signed"} << qint64(200);
    // A screenshot's signed copy is its page too: both count, and go together.
    QTest::newRow("signed copy goes with its screenshot")
        << QList<CachedFile>{{"games/chess/screens/0.png", 100, 300},
                             {"games/chess/screens/0.png.signed", 200, 300},
                             {"games/chess/screens/1.png", 100, 100},
                             {"games/chess/screens/1.png.signed", 200, 100}}
        << QStringList() << qint64(300)
        << QStringList{"games/chess/screens/1.png", "games/chess/screens/1.png.signed"}
        << qint64(300);
    // 250 bytes in all: the index goes with its packed form, 150 together, and list's 100 meet the
    // limit exactly.
    QTest::newRow("packed index goes with the index")
        << QList<CachedFile>{{"E2.idx", 100, 300}, {"E2.idx.gz", 50, 300}, {"list", 100, 100}}
        << QStringList() << qint64(100) << QStringList{"list"} << qint64(100);
    // A kept root is used with its server's newest page: it goes after them.
    QTest::newRow("kept root goes after its pages")
        << QList<CachedFile>{{".kept/abc/E2.root", 100, 900},
                             {".kept/abc/games/list", 100, 300},
                             {".kept/abc/list", 100, 200},
                             {"list", 100, 250}}
        << QStringList() << qint64(250) << QStringList{".kept/abc/E2.root", ".kept/abc/list"}
        << qint64(200);
    // The chosen server's root and the kept folder's marker count but stay;
    // package files and parts neither count nor go.
    QTest::newRow("roots and records stay, packages are not counted")
        << QList<CachedFile>{{"E2.root", 500, 900},
                             {".kept/current", 20, 900},
                             {"games/chess/chess.mpkg", 5000, 900},
                             {"games/chess/chess.mpkg.part", 5000, 900},
                             {"games/chess/screens/1.png", 100, 300},
                             {"E2.idx", 100, 200}}
        << QStringList() << qint64(100)
        << QStringList{".kept/current", "E2.root", "games/chess/chess.mpkg",
                       "games/chess/chess.mpkg.part"}
        << qint64(520);
}

// Checks trim() from both sides: the total it returns and the files really left. They can differ:
// in the last case 10000 bytes of packages stay on disk, yet the total is 520, the root's 500 and
// the marker's 20.
void TestCacheLimit::trimmed()
{
    QFETCH(QList<CachedFile>, files);
    QFETCH(QStringList, spared);
    QFETCH(qint64, limit);
    QFETCH(QStringList, kept);
    QFETCH(qint64, bytesAfter);
    lay(files);
    QStringList asked;
    const CacheLimit cacheLimit(cache, limit, [&](const QString& path) {
        asked << path;
        return spared.contains(path);
    });
    QCOMPARE(cacheLimit.trim(), bytesAfter);
    QCOMPARE(left(), kept);
    // The predicate hears of pages alone, by their own names.
    for (const QString& path : std::as_const(asked))
        QVERIFY2(CacheLimit::counts(path) && !path.endsWith(".signed") && !path.endsWith(".gz") &&
                     !path.endsWith("E2.root"),
                 qPrintable(path));
}

// A page the screen shows is used at each step: after it, another goes first.
void TestCacheLimit::sparedPagesCountAsUsed()
{
    lay({{"old/list", 100, 300}, {"new/list", 100, 100}});
    // 200 bytes at a limit of 200: nothing has to go, yet the spared page is renewed as used now.
    CacheLimit(cache, 200, [](const QString& path) { return path == "old/list"; }).trim();
    // Now 100 bytes must go and nothing is spared. By the laid ages old/list (300 s) would go
    // before new/list (100 s); it stays because the first trim renewed it.
    QCOMPARE(CacheLimit(cache, 100, [](const QString&) { return false; }).trim(), qint64(100));
    QCOMPARE(left(), QStringList{"old/list"});
}

// counts() judges the path alone, so no file is laid here. True means that a file's bytes add to
// the total, not that trim() may remove it: the chosen server's root and the marker count but
// stay.
void TestCacheLimit::counts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("counted");
    QTest::newRow("root listing") << "list" << true;
    QTest::newRow("listing") << "games/list" << true;
    QTest::newRow("listing's proof") << "games/list.signed" << true;
    QTest::newRow("information file") << "games/chess/i.nfo" << true;
    QTest::newRow("information file's proof") << "games/chess/i.nfo.signed" << true;
    QTest::newRow("screenshot") << "games/chess/screens/1.png" << true;
    QTest::newRow("screenshot's signed copy") << "games/chess/screens/1.png.signed" << true;
    QTest::newRow("index") << "E2.idx" << true;
    QTest::newRow("packed index") << "E2.idx.gz" << true;
    QTest::newRow("kept listing") << ".kept/abc/games/list" << true;
    QTest::newRow("kept screenshot's signed copy") << ".kept/abc/g/c/screens/0.png.signed" << true;
    QTest::newRow("signed root") << "E2.root" << true;
    QTest::newRow("kept root") << ".kept/abc/E2.root" << true;
    QTest::newRow("kept folder's marker") << ".kept/current" << true;
    QTest::newRow("package") << "games/chess/chess.mpkg" << false;
    QTest::newRow("package part") << "games/chess/chess.mpkg.part" << false;
    QTest::newRow("kept package") << ".kept/abc/games/chess/chess.mpkg" << false;
    // A picture counts as a page by its screens folder, not by its ending.
    QTest::newRow("picture outside screens") << "games/chess/chess.png" << false;
    // At the top the same name is the index and counts; here, in a package's folder, it does not.
    QTest::newRow("package named as the index") << "games/chess/E2.idx" << false;
    // The name must be list as a whole: ending in those letters is not enough.
    QTest::newRow("listing's name inside a name") << "games/playlist" << false;
}

void TestCacheLimit::counts()
{
    QFETCH(QString, path);
    QFETCH(bool, counted);
    QCOMPARE(CacheLimit::counts(path), counted);
}

QTEST_GUILESS_MAIN(TestCacheLimit)
#include "tst_cachelimit.moc"
