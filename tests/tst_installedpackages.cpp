// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/installedPackages.h"
#include "testFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The state file of installed packages: what is recorded is read back by the
// next run, and a file Bundor did not write whole counts as empty.
class TestInstalledPackages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTrip();
    void sumHashIsTheLastFieldWhenKnown();
    void recordReplacesAndDropsTheOldest();
    void unwritableFileKeepsTheRecords();
    void fileOnALineOfItsOwn();
    void fileLines_data();
    void fileLines();
    void corrupt_data();
    void corrupt();

private:
    // Shared by all tests of the run and removed with the object, which is why init() gives each
    // test and data row a file of its own.
    QTemporaryDir dir;
    QString path;
};

static const QString server = QStringLiteral("http://example.org/");
// Sixteen digits four times over make the 64 of a SHA-256. The repeat matters to corrupt_data(),
// where one replacement changes the hash in four places.
static const QString hash = QStringLiteral("0123456789abcdef").repeated(4);
static const QDateTime when(QDate(2026, 12, 20), QTime(9, 30, 5), Qt::UTC);

// A record as Bundor writes it, by hand.
static QByteArray goodLine()
{
    // Six fields split by five tabs: server, folder, name, version, hash and time, closed by a
    // line feed. Writing it by hand checks the format itself, not just that writer and reader
    // agree with each other.
    return "http://example.org/\tgames\tchess\t1.0\t" + hash.toLatin1() +
           "\t2026-12-20T09:30:05Z\n";
}

static InstalledPackage package(const QString& folder, const QString& name,
                                const QString& version = QStringLiteral("1.0"))
{
    // The values follow the order of the struct's members. sumHash and file are not given and stay
    // empty, so a test that needs them sets them afterwards.
    return {server, folder, name, version, hash, when};
}

static QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty bytes as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

static void compareRecords(const QList<InstalledPackage>& got, const QList<InstalledPackage>& want)
{
    // The sizes come first so that at(i) stays within both lists. A failed QCOMPARE returns from
    // this helper only; the test is marked failed, but the caller runs on.
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const InstalledPackage &a = got.at(i), &b = want.at(i);
        // Joined as lists so that a mismatch in one text field fails a single comparison. file is
        // not among them; fileOnALineOfItsOwn() and fileLines() look at that one.
        QCOMPARE(QStringList({a.server, a.folder, a.name, a.version, a.sha256, a.sumHash}),
                 QStringList({b.server, b.folder, b.name, b.version, b.sha256, b.sumHash}));
        QCOMPARE(a.installed, b.installed);
    }
}

void TestInstalledPackages::init()
{
    // Qt Test calls init() before each data row too. The function name plus the row's tag makes
    // the file name, so no row finds records left by another; without a row the tag is null and
    // adds nothing.
    path = dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                        QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".state"));
}

void TestInstalledPackages::sumHashIsTheLastFieldWhenKnown()
{
    InstalledPackage signedOne = package(QStringLiteral("games"), QStringLiteral("chess"));
    signedOne.sumHash = QStringLiteral("fedcba9876543210").repeated(4);
    InstalledPackages packages(path);
    QVERIFY(packages.record(package(QString(), QStringLiteral("plain"))));
    QVERIFY(packages.record(signedOne));
    const QList<QByteArray> lines = fileContent(path).split('\n');
    // Without a sum hash the line stops after its sixth field: five tabs, and no empty seventh
    // field at the end.
    QCOMPARE(lines.at(0).count('\t'), 5);
    QVERIFY(lines.at(1).endsWith("\t" + signedOne.sumHash.toLatin1()));
    compareRecords(InstalledPackages(path).records(),
                   {package(QString(), QStringLiteral("plain")), signedOne});
}

void TestInstalledPackages::roundTrip()
{
    InstalledPackages packages(path);
    QVERIFY(packages.records().isEmpty());
    // Server text may hold anything a line of a listing or i.nfo can.
    const InstalledPackage hostile{server + QStringLiteral("a\tb/"),
                                   QStringLiteral("games\\x"),
                                   QStringLiteral("tab\there\rcr"),
                                   QStringLiteral("<b>2.0</b>\\n\t"),
                                   QString(),
                                   when};
    const InstalledPackage unicode = package(QStringLiteral("игры"), QStringLiteral("шахматы"));
    // The time is kept to the second, the hash in lower case.
    InstalledPackage given = package(QString(), QStringLiteral("root"), QString());
    given.installed = when.addMSecs(700);
    // The capitals and the trailing space are not kept: the record is expected back with the plain
    // lower-case hash, and with the 700 milliseconds gone from its time.
    given.sha256 = hash.toUpper() + QLatin1Char(' ');
    for (const InstalledPackage& each : {hostile, unicode, given})
        QVERIFY(packages.record(each));
    const QByteArray written = fileContent(path);
    // Shows the escaping: a tab inside a value becomes backslash t, a carriage return backslash r,
    // and a backslash is doubled, so the version's own backslash and n cannot be read back as a
    // line feed. The two bare tabs before the time enclose the empty hash.
    QVERIFY(written.contains("tab\\there\\rcr\t<b>2.0</b>\\\\n\\t\t\t2026-12-20T09:30:05Z\n"));

    const InstalledPackages read(path);
    compareRecords(read.records(),
                   {hostile, unicode, package(QString(), QStringLiteral("root"), QString())});
    // find() takes the folder and the name, each followed by a slash. For a package in no folder
    // the path therefore starts with a slash, as in /root/.
    QCOMPARE(read.find(server, QStringLiteral("игры/шахматы/"))->name, QStringLiteral("шахматы"));
    QCOMPARE(read.find(server, QStringLiteral("/root/"))->version, QString());
    QVERIFY(!read.find(server + QStringLiteral("other/"), QStringLiteral("/root/")));
    // The name root is recorded, but in no folder; folder and name must both match.
    QVERIFY(!read.find(server, QStringLiteral("игры/root/")));
    QCOMPARE(read.namesIn(server, QStringLiteral("игры")), QSet<QString>{"шахматы"});
    QCOMPARE(read.namesIn(server, QString()), QSet<QString>{"root"});
    QVERIFY(read.namesIn(server + QStringLiteral("other/"), QString()).isEmpty());

    QVERIFY(writeFile(path, goodLine()));
    compareRecords(InstalledPackages(path).records(),
                   {package(QStringLiteral("games"), QStringLiteral("chess"))});
}

void TestInstalledPackages::recordReplacesAndDropsTheOldest()
{
    InstalledPackages packages(path);
    // Fills the list to its limit with names from 0 to MaxRecords - 1, the oldest first.
    for (int i = 0; i < InstalledPackages::MaxRecords; ++i)
        QVERIFY(packages.record(package(QStringLiteral("f"), QString::number(i))));
    // Installed again: one record, the newest.
    QVERIFY(
        packages.record(package(QStringLiteral("f"), QStringLiteral("0"), QStringLiteral("2.0"))));
    QCOMPARE(packages.records().size(), InstalledPackages::MaxRecords);
    // Recording 0 again moved it from the front to the end instead of adding to the list, so 1 is
    // now the oldest. The record after that pushes out 1 and leaves 2 in front.
    QCOMPARE(packages.records().first().name, QStringLiteral("1"));
    QCOMPARE(packages.records().last().version, QStringLiteral("2.0"));
    // One more drops the oldest.
    QVERIFY(packages.record(package(QStringLiteral("f"), QStringLiteral("new"))));
    const InstalledPackages read(path);
    QCOMPARE(read.records().size(), InstalledPackages::MaxRecords);
    QCOMPARE(read.records().first().name, QStringLiteral("2"));
    QCOMPARE(read.records().last().name, QStringLiteral("new"));
    // A record too long for a line is refused, and nothing changes.
    const QByteArray before = fileContent(path);
    // Must be set before the call that warns. Qt Test also fails the test if the expected message
    // never comes, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(": not recorded: a record needs "));
    QVERIFY(!packages.record(package(QStringLiteral("f"), QStringLiteral("x"),
                                     QString(InstalledPackages::MaxLineBytes, QLatin1Char('v')))));
    QCOMPARE(fileContent(path), before);
    // The refused record must be missing from memory too, not only from the file.
    QVERIFY(!packages.find(server, QStringLiteral("f/x/")));
}

void TestInstalledPackages::unwritableFileKeepsTheRecords()
{
    // The folder missing is never created, so the file cannot be written there.
    InstalledPackages packages(dir.filePath(QStringLiteral("missing/installed.state")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("missing/installed.state: not written, the file "
                                            "before is kept: "));
    QVERIFY(!packages.record(package(QString(), QStringLiteral("game"))));
    // A record that did not reach the file is taken back from the list, so memory and disk do not
    // drift apart.
    QVERIFY(packages.records().isEmpty());
}

// The file handed to the installer follows its record on a line an earlier
// Bundor skips (no server), so that it keeps the record; drop() forgets both.
void TestInstalledPackages::fileOnALineOfItsOwn()
{
    InstalledPackage chess = package(QStringLiteral("games"), QStringLiteral("chess"));
    chess.file = QStringLiteral("/mmc/cache/games/chess/chess\tab\t.pkg");
    InstalledPackages packages(path);
    QVERIFY(packages.record(chess));
    QVERIFY(packages.record(package(QString(), QStringLiteral("plain"))));
    // The file's line starts with a tab, which leaves the server field empty, and its own tabs are
    // escaped like those of other values. The package without a file gets no such line.
    QCOMPARE(fileContent(path), goodLine() + "\t/mmc/cache/games/chess/chess\\tab\\t.pkg\n" +
                                    QByteArray(goodLine()).replace("games\tchess", "\tplain"));
    const InstalledPackages read(path);
    QCOMPARE(read.records().at(0).file, chess.file);
    QCOMPARE(read.records().at(1).file, QString());

    // Record and file together within a line's bytes.
    chess.file = QString(InstalledPackages::MaxLineBytes - goodLine().size() - 2, QLatin1Char('f'));
    // Exactly at the limit: goodLine() counts its own line feed, and the 2 taken off are the tab
    // before the file and the line feed after it. One more character is refused.
    QVERIFY(packages.record(chess));
    chess.file += QLatin1Char('f');
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(": not recorded: a record needs "));
    QVERIFY(!packages.record(chess));

    QVERIFY(packages.drop(server, QStringLiteral("games/chess/")));
    // The first drop() removed the package, so a second one finds nothing and says so.
    QVERIFY(!packages.drop(server, QStringLiteral("games/chess/")));
    QVERIFY(!packages.find(server, QStringLiteral("games/chess/")));
    QCOMPARE(fileContent(path), QByteArray(goodLine()).replace("games\tchess", "\tplain"));
}

void TestInstalledPackages::fileLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("files");
    const QByteArray good = goodLine();
    const QByteArray other = QByteArray(good).replace("chess", "snake");
    QTest::newRow("after its record") << good + "\t/c/chess.pkg\n" << QStringList{"/c/chess.pkg"};
    QTest::newRow("none, as an earlier Bundor wrote") << good << QStringList{""};
    QTest::newRow("first in the file") << "\t/x\n" + good << QStringList{""};
    // A file belongs to the line directly before it. As that line was skipped, the file must not
    // go to the record further up.
    QTest::newRow("after a line skipped") << other + "bad\n\t/x\n" << QStringList{""};
    // The first file line after a record wins; a second one does not replace it.
    QTest::newRow("twice") << good + "\t/a\n\t/b\n" << QStringList{"/a"};
    QTest::newRow("empty") << good + "\t\n" << QStringList{""};
    QTest::newRow("three fields") << good + "\t/a\textra\n" << QStringList{""};
    QTest::newRow("of each record") << good + "\t/a\n" + other + "\t/b\n"
                                    << QStringList{"/a", "/b"};
    QTest::newRow("of the earlier of one package's two")
        << good + "\t/a\n" + good << QStringList{""};
}

void TestInstalledPackages::fileLines()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(path, content));
    QStringList files;
    const InstalledPackages read(path);
    for (const InstalledPackage& record : read.records())
        files << record.file;
    QTEST(files, "files");
}

void TestInstalledPackages::corrupt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kept");
    const QByteArray good =
        "http://example.org/\tgames\tchess\t1.0\t" + hash.toLatin1() + "\t2026-12-20T09:30:05Z\n";
    const auto replaced = [&](const char* from, const QByteArray& to) {
        // An intact line followed by a damaged copy of it. replace() changes each occurrence, so
        // an edit of the hash's digits hits all four repeats: cutting 0123 takes 16 digits and
        // leaves 48.
        return good + QByteArray(good).replace(from, to);
    };
    // Loses the last four bytes, the seconds, the Z and the line feed, as when writing stopped
    // part of the way.
    QTest::newRow("cut short") << good + good.left(good.size() - 4) << 1;
    QTest::newRow("too few fields") << replaced("\tchess", "") << 1;
    QTest::newRow("too many fields") << replaced("\n", "\t" + hash.toLatin1() + "\textra\n") << 1;
    QTest::newRow("sum hash not hex") << replaced("\n", "\textra\n") << 1;
    QTest::newRow("sum hash empty") << replaced("\n", "\t\n") << 1;
    QTest::newRow("unknown escape") << replaced("chess", "ch\\ess") << 1;
    QTest::newRow("backslash at the end") << replaced("\n", "\\\n") << 1;
    QTest::newRow("not UTF-8") << replaced("chess", "\xff\xfe") << 1;
    // The line now starts with a tab as a file's line does, but it has six fields instead of two.
    QTest::newRow("no server") << replaced("http://example.org/", "") << 1;
    QTest::newRow("no name") << replaced("chess", "") << 1;
    QTest::newRow("hash not hex") << replaced("0123", "012g") << 1;
    QTest::newRow("hash in upper case") << replaced("abcdef", "ABCDEF") << 1;
    QTest::newRow("hash too short") << replaced("0123", "") << 1;
    QTest::newRow("time not a time") << replaced("09:30:05", "25:30:05") << 1;
    QTest::newRow("time with an offset") << replaced("05Z", "05+01:00") << 1;
    QTest::newRow("time with milliseconds") << replaced("05Z", "05.123Z") << 1;
    QTest::newRow("time with a fraction of a minute") << replaced("09:30:05", "09:30.05") << 1;
    QTest::newRow("the same package twice") << good + good << 1;
    QTest::newRow("a line too long")
        << good + QByteArray(InstalledPackages::MaxLineBytes, 'x') + '\n'
        << 1;
    QTest::newRow("empty line") << good + '\n' << 1;
    // The length is given because the data starts with a zero byte, which would end a C string at
    // once. The second line is five tabs, that is six empty fields.
    QTest::newRow("binary") << QByteArray("\0\1\2\n\t\t\t\t\t\n", 10) << 0;
    QByteArray many;
    // Runs up to and including MaxRecords, which makes one record more than the list holds.
    for (int i = 0; i <= InstalledPackages::MaxRecords; ++i)
        many += QByteArray(good).replace("chess", QByteArray::number(i));
    QTest::newRow("more records than are kept") << many << int(InstalledPackages::MaxRecords);
}

// A line that cannot be read costs that line alone.
void TestInstalledPackages::corrupt()
{
    QFETCH(QByteArray, content);
    QFETCH(int, kept);
    QVERIFY(writeFile(path, content));
    InstalledPackages packages(path);
    QCOMPARE(packages.records().size(), kept);
    // And the next install writes a sound file with the records kept.
    QVERIFY(packages.record(package(QString(), QStringLiteral("game"))));
    const InstalledPackages read(path);
    // A list that is already full does not grow, as the new record pushes out the oldest;
    // otherwise the count is kept + 1, so 1 for the binary file.
    QCOMPARE(read.records().size(), std::min(kept + 1, int(InstalledPackages::MaxRecords)));
    QCOMPARE(read.records().last().name, QStringLiteral("game"));
}

QTEST_APPLESS_MAIN(TestInstalledPackages)
#include "tst_installedpackages.moc"
