// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/emptyDirectory.h"
#include "testFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Emptying the cache: what goes, what stays, and which links are followed.
class TestEmptyDirectory : public QObject {
    Q_OBJECT
private slots:
    void emptied_data();
    void emptied();
    void linkedCacheKeepsItsLink();
    void linksBelowAreNotFollowed();
    void keptFilesStayWithTheirFolders();

private:
    static QStringList below(const QString& dir);
};

// Every path below dir, links not followed.
QStringList TestEmptyDirectory::below(const QString& dir)
{
    QStringList paths;
    // System is what makes the iterator list a link whose target is gone, and Hidden brings in dot
    // files. Without them a leftover of either kind would go unseen and the comparisons with an
    // empty list would pass wrongly.
    QDirIterator entries(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(QDir(dir).relativeFilePath(entries.next()));
    // The order of iteration is unspecified, so the list is sorted. Expected lists have to be
    // written in the same order, a folder before what it holds.
    paths.sort();
    return paths;
}

void TestEmptyDirectory::emptied_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("trailingSlash");
    // With no entries the loop in emptied() makes nothing, so the cache directory does not exist
    // when emptyDirectory() is called. The row passes only if the call creates it.
    QTest::newRow("missing") << QStringList() << false;
    QTest::newRow("empty") << QStringList{QString()} << false;
    QTest::newRow("nested and hidden")
        << QStringList{QStringLiteral("list"), QStringLiteral(".hidden"),
                       QStringLiteral("games/arcade/list"), QStringLiteral("games/.x/y/i.nfo")}
        << true;
    QTest::newRow("hostile names")
        << QStringList{QStringLiteral("a b/'q\"/list"), QStringLiteral("-rf/list")} << false;
}

void TestEmptyDirectory::emptied()
{
    QFETCH(QStringList, files);
    QFETCH(bool, trailingSlash);
    QTemporaryDir top;
    const QString cache = top.filePath(QStringLiteral("cache"));
    for (const QString& file : files) {
        // An empty entry stands for the cache directory itself, made with nothing in it. This
        // tells the "empty" row from the "missing" one.
        if (file.isEmpty())
            QDir().mkpath(cache);
        else
            QVERIFY(writeFile(cache + QLatin1Char('/') + file, "x"));
    }
    emptyDirectory(trailingSlash ? cache + QLatin1Char('/') : cache);
    QVERIFY(QFileInfo(cache).isDir());
    QCOMPARE(below(cache), QStringList());
    // Looks one level higher: the cache is still there and nothing was left beside it.
    QCOMPARE(below(top.path()), QStringList{QStringLiteral("cache")});
}

void TestEmptyDirectory::linkedCacheKeepsItsLink()
{
    QTemporaryDir top;
    const QString card = top.filePath(QStringLiteral("card"));
    QVERIFY(writeFile(card + QStringLiteral("/games/list"), "x"));
    const QString cache = top.filePath(QStringLiteral("cache"));
    QVERIFY(QFile::link(card, cache));
    // The trailing slash makes the system resolve the path to the folder behind the link, so this
    // form could easily lose sight of the link itself.
    emptyDirectory(cache + QLatin1Char('/'));
    QCOMPARE(QFileInfo(cache).symLinkTarget(), card);
    QVERIFY(QFileInfo(card).isDir());
    QCOMPARE(below(card), QStringList());

    // A card that is not there: the link stays, nothing is made in its place.
    QVERIFY(QDir(card).removeRecursively());
    emptyDirectory(cache);
    // isSymLink() looks at the link and holds even when its target is missing, while exists()
    // follows links and would say false here.
    QVERIFY(QFileInfo(cache).isSymLink());
    QVERIFY(!QFileInfo::exists(card));
}

void TestEmptyDirectory::linksBelowAreNotFollowed()
{
    QTemporaryDir top;
    const QString outside = top.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/keep"), "x"));
    const QString cache = top.filePath(QStringLiteral("cache"));
    QVERIFY(writeFile(cache + QStringLiteral("/games/list"), "x"));
    QVERIFY(QFile::link(outside, cache + QStringLiteral("/folder")));
    QVERIFY(QFile::link(outside + QStringLiteral("/keep"), cache + QStringLiteral("/file")));
    // A link one level down as well, so that the walk into real subfolders is tried and not just
    // the top level.
    QVERIFY(QFile::link(outside, cache + QStringLiteral("/games/deeper")));
    QVERIFY(
        QFile::link(top.filePath(QStringLiteral("nothing")), cache + QStringLiteral("/dangling")));
    emptyDirectory(cache);
    // below() lists a link as an entry of its own, so an empty result means that all four links
    // are gone, the dangling one included.
    QCOMPARE(below(cache), QStringList());
    QCOMPARE(below(outside), QStringList{QStringLiteral("keep")});
}

// A queued package and its part stay, with the folders that lead to them;
// everything else goes, folders left empty too.
void TestEmptyDirectory::keptFilesStayWithTheirFolders()
{
    QTemporaryDir top;
    const QString cache = top.filePath(QStringLiteral("cache"));
    // Of these seven files three stay: kept/x through the second argument, and the .mpkg in
    // games/chess and the .part in games/go through the callback. The package in other/ matches
    // neither, so its extension alone does not save it.
    for (const char* file : {"list", "games/list", "games/chess/i.nfo", "games/chess/c.mpkg",
                             "games/go/g.mpkg.part", "other/o.mpkg", "kept/x"})
        QVERIFY(writeFile(cache + QLatin1Char('/') + QLatin1String(file), "x"));
    // The callback compares whole paths that begin with the cache directory as it was passed in,
    // whereas the second argument is a bare name inside it.
    emptyDirectory(cache, QStringLiteral("kept"), [&cache](const QString& path) {
        return path == cache + QStringLiteral("/games/chess/c.mpkg") ||
               path == cache + QStringLiteral("/games/go/g.mpkg.part");
    });
    // games/chess stays for c.mpkg although its i.nfo goes, and other is absent because its one
    // file was removed.
    QCOMPARE(below(cache), (QStringList{"games", "games/chess", "games/chess/c.mpkg", "games/go",
                                        "games/go/g.mpkg.part", "kept", "kept/x"}));
}

QTEST_GUILESS_MAIN(TestEmptyDirectory)
#include "tst_emptydirectory.moc"
