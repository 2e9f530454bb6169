// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/fieldLine.h"
#include "format/listing.h"
#include "format/packageInfo.h"
#include "repo/packageIndex.h"
#include "repo/repoChecker.h"
#include "repo/repoIndexer.h"
#include "repoFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// The listings bundor-repo writes for a tree, and that the program's reader
// reads them back as a walk through the tree.
class TestRepoIndex : public QObject {
    Q_OBJECT
private slots:
    void init();
    void entries_data();
    void entries();
    void writesEveryFolder_data();
    void writesEveryFolder();
    void readBackAsTheProgramBrowses();
    void updatesKeptListings_data();
    void updatesKeptListings();
    void forceWritesListingsAnew();
    void listingThatCannotBeReadIsLeftAlone();
    void writesTheIndex();
    void indexLine_data();
    void indexLine();
    void firstLine_data();
    void firstLine();

private:
    // Indexes the tree at root and tells whether that went without an error. Messages and errors
    // are stored together in output if it is given.
    bool index(bool force, QString* output = nullptr);

    // Shared by all tests of the run, so each one works in a subfolder of its own, set by init().
    QTemporaryDir dir;
    QString root;
};

void TestRepoIndex::init()
{
    // The name is made of the test function and the data tag; functions without data have no tag
    // and add nothing. Two rows with the same tag would share a folder.
    root = dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                        QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(copyTree(QStringLiteral(BUNDOR_TEST_DATA "/repo-tree"), root));
}

bool TestRepoIndex::index(bool force, QString* output)
{
    QString text;
    QTextStream out(&text);
    // print() returns the exit code, 0 for success. Both streams are the same, so callers find the
    // errors in the text as well.
    const bool written = RepoIndexer::index(root, force).print(out, out) == 0;
    out.flush();
    if (output)
        *output = text;
    return written;
}

void TestRepoIndex::entries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("lines");
    // In the root a folder entry has one slash. The browser appends what follows the first slash
    // to the current path, which is empty here: "/a" leads to "a".
    QTest::newRow("root") << "" << QStringList{"/a", "/b", "p"};
    QTest::newRow("one down") << "games" << QStringList{"//a", "//b", "p"};
    // Two slashes are enough at any depth: the path "games/arcade" and the entry "//a" give
    // "games/arcade/a". Packages have no slash at all.
    QTest::newRow("two down") << "games/arcade" << QStringList{"//a", "//b", "p"};
}

void TestRepoIndex::entries()
{
    QFETCH(QString, path);
    QFETCH(QStringList, lines);
    QCOMPARE(RepoIndexer::entries(path, {"a", "b"}, {"p"}), lines);
}

void TestRepoIndex::writesEveryFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("listing");
    // Sorted without regard to case ("games" before "Tools", "snake" before "Zap").
    QTest::newRow("root") << "" << QByteArray("/games\n/Tools\nhello\n");
    QTest::newRow("games") << "games" << QByteArray("//arcade\nchess\n");
    QTest::newRow("games/arcade") << "games/arcade" << QByteArray("snake\nZap\n");
    QTest::newRow("Tools") << "Tools" << QByteArray("notes\n");
}

void TestRepoIndex::writesEveryFolder()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, listing);
    QString output;
    QVERIFY(index(false, &output));
    // For the root the folder is empty, which leaves "//" in the path; cleanPath() makes it one
    // slash, so the path matches the one in the output.
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + folder + "/E2.list");
    QCOMPARE(fileContent(path), listing);
    QVERIFY2(output.contains("wrote " + path + ": "), qPrintable(output));
    // Packages, their screenshots and hidden directories get no listing.
    for (const char* none : {"/hello", "/games/chess", "/games/chess/screens", "/.hidden"})
        QVERIFY2(!QFileInfo::exists(root + none + QStringLiteral("/E2.list")), none);
}

void TestRepoIndex::readBackAsTheProgramBrowses()
{
    // The fixture has no listings, so they must be written before they can be walked.
    QVERIFY(index(false));
    const QString server = root + QLatin1Char('/');
    // Folder entries append what follows their "/" to the current path, and
    // going back cuts at the last "/": every folder reached must lead back.
    QStringList reached;
    // The walk starts at the root, whose path is the empty string, and goes level by level:
    // folders found are put at the end and taken from the front.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString curDir = pending.takeFirst();
        reached.append(curDir);
        for (const QString& entry : readListing(server + curDir + "/E2.list")) {
            // A package is the end of a branch: its i.nfo must lie in the folder that lists it.
            if (!isFolderEntry(entry)) {
                QVERIFY2(QFileInfo::exists(server + curDir + "/" + entry + "/i.nfo"),
                         qPrintable(entry));
                continue;
            }
            // From "games" the entry "//arcade" gives "games/arcade". Written with one slash it
            // would give "gamesarcade", a folder that does not exist.
            const QString path = curDir + entry.mid(1);
            // "games/arcade" is cut at position 5, which gives "games". For "games" there is no
            // slash, lastIndexOf() gives -1, and qMax() turns that into 0, so the path is cut down
            // to the empty one of the root.
            QCOMPARE(path.left(qMax(0, int(path.lastIndexOf(QLatin1Char('/'))))), curDir);
            pending.append(path);
        }
    }
    // Also shows that each folder is reached once, with the root's folders before the one below
    // them.
    QCOMPARE(reached, (QStringList{"", "games", "Tools", "games/arcade"}));
    QVERIFY(RepoChecker::check(root).isClean());
}

static void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

void TestRepoIndex::updatesKeptListings_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("report");
    // games holds the folder arcade and the package chess; the root the
    // folders games and Tools and the package hello.
    QTest::newRow("up to date in its own order")
        << "games" << QByteArray("chess\n//arcade\n") << QByteArray("chess\n//arcade\n")
        << "kept %1: up to date (--force writes it anew, sorted)";
    // Added packages go after the existing entries.
    QTest::newRow("new package at the end")
        << "games" << QByteArray("//arcade\n") << QByteArray("//arcade\nchess\n")
        << "updated %1: added chess";
    // No folder entry exists to follow, so the folder goes to the top, before the packages.
    QTest::newRow("new folder before the packages")
        << "games" << QByteArray("chess\n") << QByteArray("//arcade\nchess\n")
        << "updated %1: added //arcade";
    // The order chosen by hand stays: hello keeps its place before the folders, and /Tools follows
    // /games.
    QTest::newRow("new folder after the last folder entry")
        << "" << QByteArray("hello\n/games\n") << QByteArray("hello\n/games\n/Tools\n")
        << "updated %1: added /Tools";
    // Packages and folders that are gone are dropped alike, and the report names them in the order
    // of the listing.
    QTest::newRow("removed package dropped")
        << "games" << QByteArray("//arcade\nghost\nchess\n//gone\n")
        << QByteArray("//arcade\nchess\n") << "updated %1: dropped ghost, //gone";
    // In games, "/arcade" leads to "gamesarcade", so it counts as an entry that leads nowhere. The
    // right form is added and the wrong one dropped.
    QTest::newRow("entry nested wrong replaced")
        << "games" << QByteArray("/arcade\nchess\n") << QByteArray("//arcade\nchess\n")
        << "updated %1: added //arcade; dropped /arcade";
    // "chess " with its blank still counts as the package chess, so chess is not added again. The
    // empty line and ".." name nothing in the tree and are still not dropped.
    QTest::newRow("hand-written lines kept as written")
        << "games" << QByteArray("chess \n\n..\n//arcade\n")
        << QByteArray("chess \n\n..\n//arcade\n") << "kept %1: up to date";
    // An empty file is an existing listing, so it is reported as updated and not as written. The
    // added packages are sorted without regard to case.
    QTest::newRow("empty listing filled")
        << "games/arcade" << QByteArray() << QByteArray("snake\nZap\n")
        << "updated %1: added snake, Zap";
}

void TestRepoIndex::updatesKeptListings()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, report);
    const QString listing = QDir::cleanPath(root + '/' + folder + "/E2.list");
    // Must come before index(), which treats a folder with a listing differently from one without.
    writeFile(listing, before);
    QString output;
    QVERIFY(index(false, &output));
    QCOMPARE(fileContent(listing), after);
    // %1 in the report stands for the path of the listing, which is known only here.
    QVERIFY2(output.contains(report.arg(listing)), qPrintable(output));
    // Folders without a listing get one written as ever.
    QVERIFY2(output.contains("wrote " + root + "/Tools/E2.list: 0 folders, 1 package"),
             qPrintable(output));
    // Every folder and package is listed, and no entry leads nowhere.
    const RepoReport checked = RepoChecker::check(root);
    // Looks for two kinds of problem only, as the tree need not be clean: the row with
    // hand-written lines keeps a trailing blank, an empty line and "..", which the checker
    // reports.
    for (const QString& line : checked.lines())
        QVERIFY2(!line.contains("no listing names") && !line.contains("is missing"),
                 qPrintable(line));
}

void TestRepoIndex::forceWritesListingsAnew()
{
    const QString listing = root + "/games/E2.list";
    // The listing is out of date in both ways: arcade is missing and ghost does not exist.
    writeFile(listing, "chess\nghost\n");
    QString forced;
    // With force the old listing is not merged but replaced, so the folder comes first and the
    // output says "wrote", not "updated".
    QVERIFY(index(true, &forced));
    QVERIFY2(forced.contains("wrote " + listing), qPrintable(forced));
    QCOMPARE(fileContent(listing), QByteArray("//arcade\nchess\n"));
}

void TestRepoIndex::listingThatCannotBeReadIsLeftAlone()
{
    const QString listing = root + "/games/E2.list";
    // Makes a directory with the name of the listing. Opening it as a file fails whatever the
    // rights of the user who runs the tests.
    QVERIFY(QDir().mkpath(listing + "/kept"));
    QString output;
    // One listing that cannot be read makes the whole run count as failed.
    QVERIFY(!index(false, &output));
    QVERIFY2(output.contains("could not read " + listing + ": "), qPrintable(output));
    // The content would be lost if the directory were removed to make room for a new listing.
    QVERIFY(QFileInfo::exists(listing + "/kept"));
    // The other folders are indexed all the same.
    QCOMPARE(fileContent(root + "/Tools/E2.list"), QByteArray("notes\n"));
}

void TestRepoIndex::writesTheIndex()
{
    // Hand-written listings do not order the index: it follows the tree.
    writeFile(root + "/E2.list", "hello\n/Tools\n/games\n");
    QFile info(root + "/games/arcade/snake/i.nfo");
    // Appended so that the version and info lines of the fixture stay. Neither the Russian
    // description nor the changes may show up in the index below.
    QVERIFY(info.open(QIODevice::Append));
    info.write("info.ru=Змейка\nchanges=Faster\n");
    // The indexer opens the file by its path, so the added text has to be on disk by then.
    info.close();
    QString output;
    QVERIFY(index(false, &output));
    const QString path = root + "/E2.idx";
    // endsWith() shows that the index is written last, after the listings.
    QVERIFY2(output.endsWith("wrote " + path + ": 5 packages\n"), qPrintable(output));
    // The fields are folder, name, version and description, parted by tabs; packages of the root
    // start with a tab, as their folder is empty. A folder's own packages come before those of its
    // subfolders: chess, then snake and Zap, then on to Tools.
    QCOMPARE(fileContent(path), QByteArray("\thello\t1.0\tThe hello package\n"
                                           "games\tchess\t1.0\tThe chess package\n"
                                           "games/arcade\tsnake\t1.0\tThe snake package\n"
                                           "games/arcade\tZap\t1.0\tThe zap package\n"
                                           "Tools\tnotes\t1.0\tThe notes package\n"));
    // Written again on every run, and the checker takes the tree with it as clean.
    QVERIFY(index(false));
    QCOMPARE(RepoChecker::check(root).lines(),
             QStringList{root + ": no problems found in 4 folders and 5 packages"});
}

void TestRepoIndex::indexLine_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("line");
    // Empty fields keep their tabs, so a line has four fields even if i.nfo gives neither version
    // nor description.
    QTest::newRow("root, no version or description") << ""
                                                     << "p" << QStringList{"E2=p.pkg"} << "\tp\t\t";
    // The version is taken over as written, tags included.
    QTest::newRow("markup in the version stays")
        << "a/b"
        << "p" << QStringList{"version=<b>2</b>", "info=Text"} << "a/b\tp\t<b>2</b>\tText";
    // A tab inside a value is written as a backslash and "t", a backslash as two. Otherwise "1\t2"
    // would add a fifth field to the line.
    QTest::newRow("separators in values")
        << "a\tb"
        << "p\\q" << QStringList{"version=1\t2", "info=x"} << "a\\tb\tp\\\\q\t1\\t2\tx";
    // Only the plain "info" counts, wherever it stands: neither "info.ru" before it nor "info."
    // after it takes its place.
    QTest::newRow("generic description only")
        << ""
        << "p" << QStringList{"info.ru=Привет", "info=Hello", "info.=Dot"} << "\tp\t\tHello";
}

void TestRepoIndex::indexLine()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(QString, line);
    PackageInfo info(QStringLiteral("\n"));
    for (const QString& text : lines)
        info.addLine(text);
    QCOMPARE(PackageIndex::line(folder, name, info), line);
    // Reads the line back: folder and name must come out as they went in, with the escapes undone.
    // The checker needs them to find the package in the tree.
    const std::optional<QStringList> fields = splitFields(line);
    QVERIFY(fields);
    QCOMPARE(fields->size(), 4);
    QCOMPARE(fields->mid(0, 2), (QStringList{folder, name}));
}

void TestRepoIndex::firstLine_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "A game"
                           << "A game";
    // Inline tags vanish without leaving a blank, attributes included.
    QTest::newRow("inline tags dropped") << "<b>Bold</b> and <font color=red>red</font>"
                                         << "Bold and red";
    QTest::newRow("break ends the line") << "First<br/>Second"
                                         << "First";
    QTest::newRow("paragraphs") << "<p>One</p><p>Two</p>"
                                << "One";
    // Breaks, a rule and a paragraph that holds just a blank come before any text, so none of them
    // ends the line; the <br> after "Text" does.
    QTest::newRow("leading breaks skipped") << "<br><hr/> <p> </p>Text<br>more"
                                            << "Text";
    // Tabs, line ends and control characters count as blanks. A run of them becomes one, and those
    // at both ends go.
    QTest::newRow("blanks run together") << "  a \t\x01 b\r\n c  "
                                         << "a b c";
    // 1046 and hexadecimal 416 are the same number, so both give Ж. The &nbsp; joins with the
    // blank before it.
    QTest::newRow("references") << "Tom &amp; Jerry &lt;3&gt; &#1046;&#x416; &nbsp;x"
                                << "Tom & Jerry <3> ЖЖ x";
    // &#0; stands for no valid character and is kept as text, like a name that is not known.
    QTest::newRow("unknown reference kept") << "a &bogus; &#0; b"
                                            << "a &bogus; &#0; b";
    // References are decoded before blanks are joined; the other way round a tab would get into a
    // field of the index.
    QTest::newRow("encoded tab is a blank") << "a&#9;b"
                                            << "a b";
    // The <br> inside the comment is not a break, so b still belongs to the line.
    QTest::newRow("comment dropped") << "a<!-- <br> -->b"
                                     << "ab";
    // The tag has no ">", so all that follows is taken as part of it.
    QTest::newRow("open tag hides the rest") << "a<b c"
                                             << "a";
    QTest::newRow("open comment hides the rest") << "a<!-- b"
                                                 << "a";
    QTest::newRow("tag case") << "One<BR>Two"
                              << "One";
    // Cells run together without a blank, while the end of the row ends the line.
    QTest::newRow("table row") << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                               << "ab";
    // 500 is above MaxDescriptionChars; if the limit is raised to that or more, this row no longer
    // tests the cut.
    QTest::newRow("long") << QString(500, QLatin1Char('x'))
                          << QString(PackageIndex::MaxDescriptionChars, QLatin1Char('x'));
    // An emoji takes two QChars. One place is left before the limit, so a plain cut would keep
    // half of the first emoji; the whole of it is dropped and the result is one short of the
    // limit.
    QTest::newRow("no pair cut in half")
        << QString(PackageIndex::MaxDescriptionChars - 1, QLatin1Char('x')) + "😀😀"
        << QString(PackageIndex::MaxDescriptionChars - 1, QLatin1Char('x'));
    QTest::newRow("empty") << ""
                           << "";
}

void TestRepoIndex::firstLine()
{
    QFETCH(QString, html);
    QFETCH(QString, line);
    QCOMPARE(PackageIndex::firstLine(html), line);
}

// Makes a main() without an application object, which is enough as these tests use neither an
// event loop nor windows.
QTEST_APPLESS_MAIN(TestRepoIndex)
#include "tst_repoindex.moc"
