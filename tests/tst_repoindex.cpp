// SPDX-License-Identifier: GPL-2.0-or-later
#include "listing.h"
#include "repoChecker.h"
#include "repoFixture.h"
#include "repoIndexer.h"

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
    void keepsListingsUnlessForced();

private:
    bool index(bool force, QString* output = nullptr);

    QTemporaryDir dir;
    QString root;
};

void TestRepoIndex::init()
{
    root = dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                        QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(copyTree(QStringLiteral(BUNDOR_TEST_DATA "/repo-tree"), root));
}

bool TestRepoIndex::index(bool force, QString* output)
{
    QString text;
    QTextStream out(&text);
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
    QTest::newRow("root") << "" << QStringList{"/a", "/b", "p"};
    QTest::newRow("one down") << "games" << QStringList{"//a", "//b", "p"};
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
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + folder + "/E2.list");
    QCOMPARE(fileContent(path), listing);
    QVERIFY2(output.contains("wrote " + path + ": "), qPrintable(output));
    // Packages, their screenshots and hidden directories get no listing.
    for (const char* none : {"/hello", "/games/chess", "/games/chess/screens", "/.hidden"})
        QVERIFY2(!QFileInfo::exists(root + none + QStringLiteral("/E2.list")), none);
}

void TestRepoIndex::readBackAsTheProgramBrowses()
{
    QVERIFY(index(false));
    const QString server = root + QLatin1Char('/');
    // Folder entries append what follows their "/" to the current path, and
    // going back cuts at the last "/": every folder reached must lead back.
    QStringList reached;
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString curDir = pending.takeFirst();
        reached.append(curDir);
        for (const QString& entry : readListing(server + curDir + "/E2.list")) {
            if (!isFolderEntry(entry)) {
                QVERIFY2(QFileInfo::exists(server + curDir + "/" + entry + "/i.nfo"),
                         qPrintable(entry));
                continue;
            }
            const QString path = curDir + entry.mid(1);
            QCOMPARE(path.left(qMax(0, int(path.lastIndexOf(QLatin1Char('/'))))), curDir);
            pending.append(path);
        }
    }
    QCOMPARE(reached, (QStringList{"", "games", "Tools", "games/arcade"}));
    QCOMPARE(RepoChecker::check(root).lines(), QStringList());
}

void TestRepoIndex::keepsListingsUnlessForced()
{
    const QString listing = root + "/games/E2.list";
    QFile file(listing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("chess\n");
    file.close();

    QString kept;
    QVERIFY(index(false, &kept));
    QVERIFY2(kept.contains("kept " + listing), qPrintable(kept));
    QCOMPARE(fileContent(listing), QByteArray("chess\n"));
    QCOMPARE(fileContent(root + "/E2.list"), QByteArray("/games\n/Tools\nhello\n"));

    QString forced;
    QVERIFY(index(true, &forced));
    QVERIFY2(forced.contains("wrote " + listing), qPrintable(forced));
    QCOMPARE(fileContent(listing), QByteArray("//arcade\nchess\n"));
}

QTEST_APPLESS_MAIN(TestRepoIndex)
#include "tst_repoindex.moc"
