// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"
#include "repo/nameCheck.h"
#include "repo/pngCheck.h"
#include "repo/repoChecker.h"
#include "repo/repoIndexer.h"
#include "repo/siteWriter.h"
#include "repo/textLines.h"
#include "repoFixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// bundor-repo check: the fixture repo-bad holds one of each problem, every
// other line of its tree is sound.
class TestRepoCheck : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared. A slot whose name ends in _data is
    // not a test of its own: it fills the table for the slot named before the suffix, which then
    // runs once for each row and reads its columns with QFETCH. The column names and types in both
    // must agree.
    void everyProblemOfTheTree();
    void missingRootListing();
    void linkBackUpIsReported();
    void linksListedOrNot_data();
    void linksListedOrNot();
    void namesNoListingCanHold();
    void entriesBeyondWhatBundorShows();
    void soundTreeSaysSo();
    void treeBeyondTheListings_data();
    void treeBeyondTheListings();
    void bytesLine_data();
    void bytesLine();
    void warnings_data();
    void warnings();
    void names_data();
    void names();
    void signedNames_data();
    void signedNames();
    void siteNames_data();
    void siteNames();
    void pagesOlderThanTheTree();
    void utf8_data();
    void utf8();
    void png_data();
    void png();
};

// The lines with the root cut off the file names (and off the line that
// says the tree is sound).
static QStringList relative(const QStringList& lines, const QString& root)
{
    // With the root /t/tree, "/t/tree/E2.idx:3: x" becomes "E2.idx:3: x" (one character more than
    // the root is cut) and "/t/tree: no problems" becomes "no problems" (two more). A line that
    // starts with neither form stays whole, so a message about a path outside the root still shows
    // up in a comparison.
    QStringList result;
    for (const QString& line : lines)
        result.append(line.startsWith(root + '/')    ? line.mid(root.size() + 1)
                      : line.startsWith(root + ": ") ? line.mid(root.size() + 2)
                                                     : line);
    return result;
}

// Makes the missing folders above the file and replaces what the file held, so tests use it both
// to add to a tree and to overwrite a part of it. QVERIFY returns from this function alone: after
// a failure the calling test runs on, though it is already marked as failed.
static void writeFile(const QString& path, const QByteArray& data)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A copy of the fixture repo-tree with its listings and index written.
static QString indexedTree(const QTemporaryDir& dir)
{
    // The work is done on a copy because index writes into the tree. The function returns a value,
    // so it cannot use QVERIFY; a null string stands for a failed copy or index, and each caller
    // has to test for it before using the path. The tree lives only as long as the caller's
    // QTemporaryDir.
    const QString root = dir.filePath("tree");
    if (!copyTree(QStringLiteral(BUNDOR_TEST_DATA "/repo-tree"), root) ||
        !RepoIndexer::index(root, false).isClean())
        return QString();
    return root;
}

// The list is compared as a whole, so an extra, a missing or a reordered line fails the test. A
// new problem in the fixture needs its line here at the place where check reports it: the root
// listing first, then the i.nfo files and screens of the packages, then the listing of the folder
// games.
void TestRepoCheck::everyProblemOfTheTree()
{
    const QString root = QStringLiteral(BUNDOR_TEST_DATA "/repo-bad");
    const QStringList expected = {
        "E2.list:2: folder \"nothere\" is missing",
        "E2.list:3: folder \"nolist\" has no E2.list",
        "E2.list:4: package \"ghost\" is missing",
        "E2.list:5: Bundor refuses the name \"../outside\" (a \"..\" component)",
        "E2.list:6: the name \"my game\" holds a blank, which makes trouble in URLs",
        "E2.list:7: trailing blank",
        "E2.list:8: duplicate entry \"hello\" (first on line 7)",
        "E2.list:9: not UTF-8 text",
        "E2.list:9: package \"caf\uFFFD\" is missing",
        "E2.list:10: an empty entry: listed as a package without a name",
        "E2.list:11: a folder entry without a name",
        "E2.list:12: the entry \"..\" acts as the back item",
        "E2.list:20: the name \"list\" collides with Bundor's cache, which keeps its own \"list\" "
        "files there",
        "E2.list:20: package \"list\" is missing",
        "noe2/i.nfo: names no package file (no \"E2\" line)",
        "nofile/i.nfo:2: package file \"nofile.pkg\" is missing",
        "dotdot/i.nfo:1: Bundor refuses the name \"../hello/hello.pkg\" (a \"..\" component)",
        "shots/i.nfo:2: screens/01.png is not shown (the count is 4)",
        "shots/i.nfo:2: screens/4.png is not shown (the count is 4)",
        "shots/i.nfo:2: screens/1.png is missing (the count is 4)",
        "shots/screens/2.png: warning: 241×1 is larger than the screen (240×320): the phone "
        "shows its top-left part",
        "shots/screens/3.png: does not decode: bad CRC in chunk IDAT",
        "ignored/i.nfo:2: line ignored: unknown key",
        "ignored/i.nfo:3: line ignored: a blank before the key",
        "ignored/i.nfo:4: line ignored: the key in the wrong case",
        "ignored/i.nfo:5: trailing blank",
        "ignored/i.nfo:6: not UTF-8 text",
        "ignored/i.nfo:9: line ignored: the key in the wrong case",
        "tampered/i.nfo:2: sha256 does not match \"tampered.pkg\" (bundor-repo add-hashes writes "
        "it "
        "anew)",
        "sub/i.nfo:1: package file \"bin/sub.pkg\" lies in a subfolder, which older Bundor "
        "releases do not make in their cache, so their download fails",
        "games/E2.list:1: folder \"gamesarcade\" is missing (below the root, write \"//arcade\")",
    };
    QCOMPARE(relative(RepoChecker::check(root).lines(), root), expected);
}

// Uses the fixture as it is stored, without its listings. Check then gives this one line and goes
// no further. The root is not cut off here because it appears a second time, inside the command
// the message suggests.
void TestRepoCheck::missingRootListing()
{
    const QString root = QStringLiteral(BUNDOR_TEST_DATA "/repo-tree");
    QCOMPARE(RepoChecker::check(root).lines(),
             QStringList{root + "/E2.list: missing (bundor-repo index " + root +
                         " writes the listings)"});
}

// No link is followed, not even one that stays inside the tree.
void TestRepoCheck::linkBackUpIsReported()
{
    // The link a/up points at the root of the tree itself, so a walk that followed it would go
    // through a/up/a/up without end.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("a")));
    QVERIFY(QFile::link(dir.path(), dir.filePath("a/up")));
    // The second character tells the two paths apart: "/E2.list" has an E there and gets the entry
    // "/a", while "/a/E2.list" gets "//up", the form for a folder below the root. The link is thus
    // reached through the listings. Each file is closed at the end of its turn, before check reads
    // it.
    for (const char* listing : {"/E2.list", "/a/E2.list"}) {
        QFile file(dir.path() + listing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(listing[1] == 'E' ? "/a\n" : "//up\n");
    }
    // A listed link is reported once, at the line of the listing that names it, and not a second
    // time for being in the tree.
    QCOMPARE(RepoChecker::check(dir.path()).lines(),
             QStringList{dir.path() + "/a/E2.list:1: folder \"a/up\": " + dir.path() +
                         "/a/up is a symbolic link: never followed, bundor-repo stays inside "
                         "its tree"});
}

// The column others holds the lines expected before the one about the link. A folder that is
// merely unlisted gets a line of its own, as Tools/more does; a hidden folder such as .git gets
// none, yet a link inside it is still reported.
void TestRepoCheck::linksListedOrNot_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("folder linked from outside") << "linked" << QStringList();
    QTest::newRow("file of a package linked out") << "games/chess/extra.pkg" << QStringList();
    QTest::newRow("in a hidden folder") << ".git/hooks" << QStringList();
    QTest::newRow("in a folder no listing names")
        << "Tools/more/link"
        << QStringList{"Tools/E2.list: no listing names the folder \"Tools/more\", so Bundor "
                       "does not show it (bundor-repo index adds it)"};
}

// A web server may follow any link of the tree: each one is reported, listed or not.
void TestRepoCheck::linksListedOrNot()
{
    QFETCH(QString, link);
    QFETCH(QStringList, others);
    QTemporaryDir dir;
    const QString root = indexedTree(dir);
    QVERIFY(!root.isNull());
    const QString path = root + '/' + link;
    // Makes the folders above the link where the row needs new ones, as for .git/hooks. The link
    // points to the temporary folder that holds the tree, which is outside the root.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QFile::link(dir.path(), path));
    const RepoReport report = RepoChecker::check(root);
    // A link counts as a problem and not as a warning, so the report is not clean even where no
    // listing names the link.
    QVERIFY(!report.isClean());
    QCOMPARE(relative(report.lines(), root),
             others + QStringList{link + ": a symbolic link: never followed, bundor-repo stays "
                                         "inside its tree"});
}

// A name with a line feed would stand in a listing as two entries: index
// leaves it out, saying so, and check names it.
void TestRepoCheck::namesNoListingCanHold()
{
    // The tree is sound and indexed first; the two names come afterwards, so the second index run
    // has to leave them out of listings that already exist. One is a package with a line feed in
    // its name, the other an empty folder with a carriage return.
    QTemporaryDir dir;
    const QString root = indexedTree(dir);
    QVERIFY(!root.isNull());
    writeFile(root + "/games/bad\nname/i.nfo", "E2=bad.pkg\n");
    writeFile(root + "/games/bad\nname/bad.pkg", "x");
    QVERIFY(QDir().mkpath(root + "/Tools/cr\rfolder"));
    const QString problem = ": its name holds a line feed, a carriage return or a NUL, which no "
                            "listing can hold: left out of the listings (rename it)";
    // Names left out are told on the error lines, but index still counts as successful. The
    // messages spell the characters as \n and \r, so that each one stays on a single line.
    const RepoReport indexed = RepoIndexer::index(root, true);
    QVERIFY(indexed.isClean());
    // The parentheses around the QStringList are needed: the preprocessor does not treat braces as
    // grouping and would split the macro's arguments at the comma between the entries.
    QCOMPARE(indexed.errorLines(), (QStringList{root + "/games/bad\\nname" + problem,
                                                root + "/Tools/cr\\rfolder" + problem}));
    // Both listings hold what they should without the odd names: in games the folder arcade,
    // written with "//" below the root, and the package chess. Had the line feed got through,
    // "bad" and "name" would stand here as two entries.
    QCOMPARE(fileContent(root + "/games/E2.list"), QByteArray("//arcade\nchess\n"));
    QCOMPARE(fileContent(root + "/Tools/E2.list"), QByteArray("notes\n"));
    QVERIFY(!fileContent(root + "/E2.idx").contains("bad"));
    QCOMPARE(relative(RepoChecker::check(root).lines(), root),
             (QStringList{"games/bad\\nname" + problem, "Tools/cr\\rfolder" + problem}));
}

void TestRepoCheck::soundTreeSaysSo()
{
    QTemporaryDir dir;
    const QString root = indexedTree(dir);
    QVERIFY(!root.isNull());
    const RepoReport report = RepoChecker::check(root);
    QVERIFY(report.isClean());
    // The root counts as a folder: root, games, games/arcade and Tools make 4. The packages are
    // hello, games/chess, games/arcade/snake, games/arcade/Zap and Tools/notes. A change to the
    // fixture tree changes these numbers here and in the other tests that quote them.
    QCOMPARE(report.lines(), QStringList{root + ": no problems found in 4 folders and 5 packages"});
}

// Each row adds or overwrites one file of an indexed tree. An empty problems column means that the
// tree must still count as sound.
void TestRepoCheck::treeBeyondTheListings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("problems");
    // The two-argument form of arg fills %1 and %2 in one go, so a "%" in the first text could not
    // be taken for the second place.
    const QString unlisted = QStringLiteral(
        "%1: no listing names the %2, so Bundor does not show it (bundor-repo index adds it)");
    const QString stale = QStringLiteral(" (bundor-repo index writes it anew)");
    // The new i.nfo names new.pkg, which does not exist, yet no line says so: of a package that no
    // listing names, only the absence from listing and index is reported.
    QTest::newRow("package added after index")
        << "games/new/i.nfo" << QByteArray("E2=new.pkg\n")
        << QStringList{unlisted.arg("games/E2.list", "package \"games/new\""),
                       "E2.idx: leaves out package \"games/new\"" + stale};
    QTest::newRow("folder added after index")
        << "Tools/more/readme" << QByteArray("x\n")
        << QStringList{unlisted.arg("Tools/E2.list", "folder \"Tools/more\"")};
    QTest::newRow("hidden folder") << ".git/config" << QByteArray("x\n") << QStringList();
    // Dropping "//arcade" gives one line for the folder and none for the packages snake and Zap
    // below it, which are still in the index.
    QTest::newRow("folder dropped from its listing")
        << "games/E2.list" << QByteArray("chess\n")
        << QStringList{unlisted.arg("games/E2.list", "folder \"games/arcade\"")};
    // The description is kept as it was, so that the version alone differs. In the row after this
    // one it is the other way round. Each difference has its own message, at the index line of the
    // package.
    QTest::newRow("version bumped after index")
        << "games/arcade/snake/i.nfo"
        << QByteArray("info=The snake package\nversion=1.1\nE2=snake.pkg\n")
        << QStringList{"E2.idx:3: version \"1.0\" of \"games/arcade/snake\", its i.nfo says "
                       "\"1.1\"" +
                       stale};
    QTest::newRow("description changed after index")
        << "hello/i.nfo" << QByteArray("info=Hi\nversion=1.0\nE2=hello.pkg\n")
        << QStringList{"E2.idx:1: the description of \"hello\" is not its i.nfo's" + stale};
    // An index line has four fields parted by tabs: folder, name, version, description. The first
    // line matches hello, whose folder is empty at the root. The second has four fields, the last
    // one empty, and fails only because old/gone is not in the tree. The third has no tabs.
    // Packages without a line are reported last, with no line number to give.
    QTest::newRow("index of another tree")
        << "E2.idx"
        << QByteArray("\thello\t1.0\tThe hello package\nold\tgone\t1\t\nnot an index line\n")
        << QStringList{"E2.idx:2: package \"old/gone\" is not in the tree" + stale,
                       "E2.idx:3: not a line of four fields" + stale,
                       "E2.idx: leaves out package \"games/chess\"" + stale,
                       "E2.idx: leaves out package \"games/arcade/snake\"" + stale,
                       "E2.idx: leaves out package \"games/arcade/Zap\"" + stale,
                       "E2.idx: leaves out package \"Tools/notes\"" + stale};
}

// What changed in the tree after index, which the listings and the index
// no longer tell the phone.
void TestRepoCheck::treeBeyondTheListings()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    const QString root = indexedTree(dir);
    QVERIFY(!root.isNull());
    // Has to come after indexedTree: written earlier, the file would be taken into the listings
    // and the index, and nothing would be out of date.
    writeFile(root + '/' + file, data);
    const QStringList lines = relative(RepoChecker::check(root).lines(), root);
    // The counts are those of the untouched tree, so a hidden folder is not only unreported but
    // also not counted.
    if (problems.isEmpty())
        QCOMPARE(lines, QStringList{"no problems found in 4 folders and 5 packages"});
    else
        QCOMPARE(lines, problems);
}

// The loop runs up to and including MaxListingEntries, which writes one entry more than is shown.
// That entry stands on line MaxListingEntries + 1, the line the message has to name.
void TestRepoCheck::entriesBeyondWhatBundorShows()
{
    QTemporaryDir dir;
    QFile listing(dir.filePath(QStringLiteral("E2.list")));
    QVERIFY(listing.open(QIODevice::WriteOnly));
    for (int i = 0; i <= MaxListingEntries; ++i)
        listing.write("/f" + QByteArray::number(i) + '\n');
    // Closing writes out what is still buffered; without it check could read a shorter listing.
    listing.close();
    const QString cut =
        QStringLiteral("E2.list:%1: Bundor shows no entry from here on (at most %2 a listing)")
            .arg(MaxListingEntries + 1)
            .arg(MaxListingEntries);
    // None of the folders f0, f1 and so on exists, so other lines are to be expected as well. The
    // test therefore asks only whether the one about the limit is among them.
    QVERIFY(relative(RepoChecker::check(dir.path()).lines(), dir.path()).contains(cut));
}

// The package file is 2 bytes long, the default of onePackage. A number that differs is a mismatch
// with the file; a value that is no size at all, such as two, -2 or nothing, gets another message,
// since there is nothing to compare.
void TestRepoCheck::bytesLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("the file's size") << QByteArray("bytes=2") << QStringList();
    QTest::newRow("blanks around =") << QByteArray("bytes = 2") << QStringList();
    QTest::newRow("another size") << QByteArray("bytes=3")
                                  << QStringList{
                                         "p/i.nfo:2: bytes=3 does not match \"p.pkg\" (2 bytes) "
                                         "(bundor-repo add-hashes writes it anew)"};
    for (const char* line : {"bytes=two", "bytes=-2", "bytes="})
        QTest::newRow(line) << QByteArray(line)
                            << QStringList{"p/i.nfo:2: bytes is not a size in bytes: Bundor "
                                           "ignores it"};
}

// The problems check finds in a tree of one package p whose i.nfo says
// "E2=p.pkg" and line, and whose p.pkg holds bytes bytes.
static QStringList onePackage(const QByteArray& line, qsizetype bytes = 2)
{
    // The tested line is always the second of i.nfo, after E2=p.pkg, which is why the expected
    // messages start with "p/i.nfo:2". The listing holds p alone, so no other line disturbs the
    // comparison. The tree is removed on return; only the texts leave the function.
    QTemporaryDir root;
    writeFile(root.filePath("E2.list"), "p\n");
    writeFile(root.filePath("p/i.nfo"), "E2=p.pkg\n" + line + "\n");
    writeFile(root.filePath("p/p.pkg"), QByteArray(bytes, 'p'));
    return relative(RepoChecker::check(root.path()).lines(), root.path());
}

// The one folder is the root; p counts as a package and not as a folder.
static const QString soundPackage = QStringLiteral("no problems found in 1 folder and 1 package");

void TestRepoCheck::bytesLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, problems);
    QCOMPARE(onePackage(line), problems.isEmpty() ? QStringList{soundPackage} : problems);
}

// The stated size is only compared roughly. 1 Kb for 10 bytes passes as rounded up, and 1,5 Mb is
// read with a decimal comma. 12 Kb is about a sixteenth of 200000 bytes and draws the warning. A
// number without a unit is taken as bytes, so 4000 against 1000 is four times too much and already
// counts as far. Text without a number is not judged.
void TestRepoCheck::warnings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QString>("warning");
    const QString far = QStringLiteral(
        "p/i.nfo:2: warning: size \"%1\" is far from the size of \"p.pkg\" (%2 bytes)");
    QTest::newRow("languages") << QByteArray("lng=English") << qsizetype(2) << QString();
    QTest::newRow("empty languages")
        << QByteArray("lng=") << qsizetype(2)
        << "p/i.nfo:2: warning: lng is empty: the page shows \"Languages\" with none";
    QTest::newRow("size rounded up") << QByteArray("size=1 Kb") << qsizetype(10) << QString();
    QTest::newRow("size in Mb") << QByteArray("size=1,5 Mb") << qsizetype(1500000) << QString();
    QTest::newRow("size in words")
        << QByteArray("size=about a screen") << qsizetype(10) << QString();
    QTest::newRow("size of another file")
        << QByteArray("size=12 Kb") << qsizetype(200000) << far.arg("12 Kb", "200000");
    QTest::newRow("size far above")
        << QByteArray("size=3 mb") << qsizetype(5000) << far.arg("3 mb", "5000");
    QTest::newRow("size in bytes")
        << QByteArray("size=4000") << qsizetype(1000) << far.arg("4000", "1000");
}

// Doubts that do not fail check: the tree is sound all the same.
void TestRepoCheck::warnings()
{
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, bytes);
    QFETCH(QString, warning);
    QStringList expected{soundPackage};
    // A null string means that no warning is expected. A warning comes before the closing line and
    // does not replace it, which is how warnings differ from the problems in bytesLine.
    if (!warning.isNull())
        expected.prepend(warning);
    QCOMPARE(onePackage(line, bytes), expected);
}

// Here nameProblem is called without a tree. Slashes and letters outside ASCII are accepted, and a
// tab is reported as a blank. Two dots are refused only as a whole component: "a/../b" fails while
// "a..b" passes.
void TestRepoCheck::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    const QString url = QStringLiteral("the name \"%1\" holds %2, which makes trouble in URLs");
    QTest::newRow("plain") << "chess-2.1_b.tar.gz" << QString();
    QTest::newRow("path") << "/arcade/x" << QString();
    QTest::newRow("non-ASCII") << "шахматы" << QString();
    QTest::newRow("blank") << "my game" << url.arg("my game", "a blank");
    QTest::newRow("tab") << "a\tb" << url.arg("a\tb", "a blank");
    QTest::newRow("percent") << "50%" << url.arg("50%", "\"%\"");
    QTest::newRow("hash") << "c#" << url.arg("c#", "\"#\"");
    QTest::newRow("question mark") << "why?" << url.arg("why?", "\"?\"");
    QTest::newRow("dot dot") << "a/../b"
                             << "Bundor refuses the name \"a/../b\" (a \"..\" component)";
    QTest::newRow("dots in a name") << "a..b" << QString();
}

void TestRepoCheck::names()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    // A null and an empty QString compare as equal, so either is accepted as the answer for a good
    // name.
    QCOMPARE(nameProblem(name), problem);
}

void TestRepoCheck::signedNames_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("file"); // its package file
    QTest::addColumn<QString>("warning");
    // The placeholder %1 stands here twice, and a single call of arg replaces both.
    const QString own =
        QStringLiteral("warning: the name \"%1\" is one a signed tree or Bundor's cache of it "
                       "uses for its own \"%1\" files");
    QTest::newRow("plain") << "p"
                           << "p.pkg" << QString();
    // Only whole names match: "kept" lacks the dot of ".kept", and "list.signedx" has one letter
    // more than "list.signed".
    QTest::newRow("near names") << "kept"
                                << "list.signedx" << QString();
    for (const char* name : {".kept", ".plain", "list.signed", "E2.signed", "E2.root", "i.signed"})
        QTest::newRow(name) << name << "p.pkg"
                            << "E2.list:1: " + own.arg(name);
    // The name of a package file is looked at too, not just that of its folder. The warning then
    // points at the E2 line of i.nfo instead of the line of the listing.
    QTest::newRow("package file as a cached page") << "p"
                                                   << "i.nfo.signed"
                                                   << "p/i.nfo:1: " + own.arg("i.nfo.signed");
}

// Names a signed tree or its cache use for their own files: doubts only.
void TestRepoCheck::signedNames()
{
    QFETCH(QString, package);
    QFETCH(QString, file);
    QFETCH(QString, warning);
    QTemporaryDir root;
    writeFile(root.filePath("E2.list"), package.toUtf8() + "\n");
    writeFile(root.filePath(package + "/i.nfo"), "E2=" + file.toUtf8() + "\n");
    writeFile(root.filePath(package + "/" + file), "pp");
    QStringList expected{soundPackage};
    if (!warning.isNull())
        expected.prepend(warning);
    QCOMPARE(relative(RepoChecker::check(root.path()).lines(), root.path()), expected);
}

// Pages are written at every level, so index.html is refused below the root as well. The public
// key goes to the root alone, which makes E2.pub a problem there and an ordinary name inside the
// folder f.
void TestRepoCheck::siteNames_data()
{
    QTest::addColumn<QString>("folder"); // where the package lies, "" at the root
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("file"); // its package file
    QTest::addColumn<QString>("problem");
    const QString page =
        QStringLiteral("the name \"%1\" is the one bundor-repo html writes its web pages to");
    QTest::newRow("plain") << ""
                           << "p"
                           << "p.pkg" << QString();
    QTest::newRow("a package named as the pages") << ""
                                                  << "index.html"
                                                  << "p.pkg"
                                                  << "E2.list:1: " + page.arg("index.html");
    QTest::newRow("below the root too") << "f"
                                        << "index.html"
                                        << "p.pkg"
                                        << "f/E2.list:1: " + page.arg("index.html");
    QTest::newRow("a package file named as the pages") << ""
                                                       << "p"
                                                       << "index.html"
                                                       << "p/i.nfo:1: " + page.arg("index.html");
    QTest::newRow("the published key at the root")
        << ""
        << "E2.pub"
        << "p.pkg"
        << "E2.list:1: the name \"E2.pub\" is the one bundor-repo sign writes the public key to";
    QTest::newRow("the key's name below the root") << "f"
                                                   << "E2.pub"
                                                   << "p.pkg" << QString();
}

// A package or folder where html writes a page, or sign the key, is a problem.
void TestRepoCheck::siteNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, package);
    QFETCH(QString, file);
    QFETCH(QString, problem);
    QTemporaryDir root;
    // Without a folder the root listing names the package directly. With one it names "/f", and
    // f/E2.list names the package, so that the line number in the expected message is 1 in both
    // cases.
    const QString dir = folder.isEmpty() ? package : folder + "/" + package;
    writeFile(root.filePath("E2.list"), folder.isEmpty() ? package.toUtf8() + "\n" : "/f\n");
    if (!folder.isEmpty())
        writeFile(root.filePath("f/E2.list"), package.toUtf8() + "\n");
    writeFile(root.filePath(dir + "/i.nfo"), "E2=" + file.toUtf8() + "\n");
    writeFile(root.filePath(dir + "/" + file), "pp");
    const QStringList lines = relative(RepoChecker::check(root.path()).lines(), root.path());
    // Only the start of the closing line is compared, because the number of folders differs: 1 for
    // a package at the root, 2 when it lies in f. A problem, unlike a warning, leaves no closing
    // line, so the list then holds that problem alone.
    if (problem.isNull())
        QVERIFY2(lines.last().startsWith("no problems found"), qPrintable(lines.join('\n')));
    else
        QCOMPARE(lines, QStringList{problem});
}

// Pages are judged by what html would write now: a tree changed since says
// so, as a warning, and html brings them up to date.
void TestRepoCheck::pagesOlderThanTheTree()
{
    QTemporaryDir dir;
    const QString root = indexedTree(dir);
    QVERIFY(!root.isNull());
    const QString sound = root + ": no problems found in 4 folders and 5 packages";
    // The 9 pages named further down add up from the 4 folders and 5 packages of the tree.
    QVERIFY(SiteWriter::write(root, QStringLiteral("http://x.example/repo/")).isClean());
    QCOMPARE(RepoChecker::check(root).lines(), QStringList{sound});
    // The line is appended to an indexed package. Of an i.nfo the index repeats version and
    // description but not lng, so E2.idx stays right and the pages alone are out of date.
    QFile info(root + "/games/chess/i.nfo");
    QVERIFY(info.open(QIODevice::Append));
    info.write("lng=English\n");
    info.close();
    const QString older = root +
                          "/index.html: warning: 2 of the 9 web pages are older than the "
                          "tree (bundor-repo html " +
                          root + " writes them anew)";
    QCOMPARE(RepoChecker::check(root).lines(), (QStringList{older, sound}));
    // html without --url keeps the address it was given before.
    QVERIFY(SiteWriter::write(root, QString()).isClean());
    QCOMPARE(RepoChecker::check(root).lines(), QStringList{sound});
    // The address was given with a slash at its end and is shown without one. Since the second
    // write got no URL, the address found here shows that the earlier one was taken over.
    QVERIFY(fileContent(root + "/index.html")
                .contains("<pre class=\"server-line\" "
                          "data-url=\"http://x.example/repo\">http://x.example/repo</pre>"));
}

// The byte E9 opens a sequence of three bytes and C3 one of two, so both are cut short at the end
// of a line. FF occurs nowhere in UTF-8. C0 AF would be "/" in two bytes where one is enough, and
// ED A0 80 would be U+D800, half of a surrogate pair.
void TestRepoCheck::utf8_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII") << QByteArray("info=x") << true;
    QTest::newRow("two bytes") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("Latin-1 at the end") << QByteArray("caf\xe9") << false;
    QTest::newRow("sequence cut at the end") << QByteArray("caf\xc3") << false;
    // The literal is split because a \x escape takes in all the hex digits that follow, and "b" is
    // one.
    QTest::newRow("stray byte inside") << QByteArray("a\xff"
                                                     "b")
                                       << false;
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
}

void TestRepoCheck::utf8()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QCOMPARE(TextLines::isUtf8(line), valid);
}

// The size is known as soon as the header has been read, so files that are damaged later still
// have one. Without a usable header the size is the invalid QSize().
void TestRepoCheck::png_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QSize>("size");
    QTest::newRow("good") << "good.png" << QString() << QSize(4, 4);
    QTest::newRow("data in two chunks") << "split-data.png" << QString() << QSize(4, 4);
    QTest::newRow("ancillary chunk") << "text-chunk.png" << QString() << QSize(4, 4);
    // Interlacing works on tiles of 8×8 pixels, so a 9×9 image leaves incomplete tiles at the
    // right and at the bottom.
    QTest::newRow("interlaced") << "interlaced.png" << QString() << QSize(9, 9);
    QTest::newRow("palette") << "palette.png" << QString() << QSize(4, 4);
    // Too wide for the screen is no fault of the file itself. The warning about it belongs to the
    // check of the tree, as for shots/screens/2.png.
    QTest::newRow("wider than the screen") << "wide.png" << QString() << QSize(241, 1);
    QTest::newRow("not a PNG") << "not-png.png"
                               << "not a PNG file" << QSize();
    QTest::newRow("bad CRC") << "bad-crc.png"
                             << "bad CRC in chunk IDAT" << QSize(4, 4);
    QTest::newRow("cut") << "cut.png"
                         << "cut short in chunk IDAT" << QSize(4, 4);
    QTest::newRow("no header") << "no-header.png"
                               << "IHDR is not the first chunk, or not the only one" << QSize();
    // Colour type 2 is plain RGB, for which PNG allows the bit depths 8 and 16 only.
    QTest::newRow("bad depth") << "bad-depth.png"
                               << "colour type 2 with bit depth 4" << QSize();
    QTest::newRow("no palette") << "no-palette.png"
                                << "no palette" << QSize(4, 4);
    QTest::newRow("late palette") << "late-palette.png"
                                  << "PLTE after the image data" << QSize(4, 4);
    // The capital first letter of CRIT marks a chunk a decoder must understand. The row with the
    // ancillary chunk shows the opposite case, which may be skipped.
    QTest::newRow("unknown critical chunk") << "unknown-critical.png"
                                            << "unknown critical chunk CRIT" << QSize(4, 4);
    QTest::newRow("gap in the data") << "data-gap.png"
                                     << "IDAT chunks are not consecutive" << QSize(4, 4);
    QTest::newRow("rows missing") << "short-data.png"
                                  << "image data cut short" << QSize(4, 4);
    QTest::newRow("bad zlib stream") << "bad-zlib.png"
                                     << "image data damaged" << QSize(4, 4);
    // PNG defines the filter types 0 to 4, so 5 is the first one that does not exist.
    QTest::newRow("bad filter type") << "bad-filter.png"
                                     << "unknown filter type 5" << QSize(4, 4);
}

void TestRepoCheck::png()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    QFETCH(QSize, size);
    const QString path = QStringLiteral(BUNDOR_TEST_DATA "/repo-png/") + file;
    const PngCheck check(fileContent(path));
    // Problem and size are compared separately, so a damaged file has to give the right reason and
    // still the size from its header. The comparison with QImage below uses the table's problem
    // column and so also tests the fixtures: a file listed as good that Qt cannot load fails
    // there.
    QCOMPARE(check.problem(), problem);
    QCOMPARE(check.size(), size);
    // The program's own image loader agrees on what decodes.
    QCOMPARE(QImage(path).isNull(), !problem.isNull());
}

// The main function made here creates no application object. The moc file has to be included below
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestRepoCheck)
#include "tst_repocheck.moc"
