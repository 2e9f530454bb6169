// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The server's index as Find reads it: what bundor-repo writes comes back
// field for field, and a line that could lead outside the tree is left out.
class TestServerIndex : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void missingFileIsEmpty();

private:
    // Shared by all rows and tests, and removed with the test object. The file "none" is never
    // made in it.
    QTemporaryDir dir;
};

void TestServerIndex::lines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("read"); // folder, name, version, summary; empty: left out
    QTest::newRow("nested folder") << QByteArray("games/arcade\tsnake\t1.0\tThe snake\n")
                                   << QStringList{"games/arcade", "snake", "1.0", "The snake"};
    // Three tabs make four fields, so an empty folder, version and summary are still fields that
    // are there.
    QTest::newRow("root, no version, no line end")
        << QByteArray("\thello\t\t") << QStringList{"", "hello", "", ""};
    QTest::newRow("escapes and Cyrillic")
        << QByteArray("\xd0\xb8\xd0\xb3\xd1\x80\xd1\x8b\ta\\tb\t2\\\\\tx\\ny\r\n")
        << QStringList{"игры", "a\tb", "2\\", "x\ny"};
    QTest::newRow("three fields") << QByteArray("games\tsnake\t1.0\n") << QStringList();
    QTest::newRow("five fields") << QByteArray("games\tsnake\t1.0\td\te\n") << QStringList();
    QTest::newRow("bad escape") << QByteArray("games\tsn\\ake\t1.0\td\n") << QStringList();
    QTest::newRow("no name") << QByteArray("games\t\t1.0\td\n") << QStringList();
    QTest::newRow("name with a slash") << QByteArray("games\ta/b\t1.0\td\n") << QStringList();
    QTest::newRow("dot-dot folder") << QByteArray("games/..\tsnake\t1.0\td\n") << QStringList();
    QTest::newRow("dot-dot name") << QByteArray("games\t..\t1.0\td\n") << QStringList();
    QTest::newRow("absolute folder") << QByteArray("/etc\tsnake\t1.0\td\n") << QStringList();
    // The summary alone fills MaxIndexLine, and the 16 bytes before it take the line over the
    // limit.
    QTest::newRow("line too long") << "games\tsnake\t1.0\t" + QByteArray(MaxIndexLine, 'x') + '\n'
                                   << QStringList();
}

void TestServerIndex::lines()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, read);
    const QString path = dir.filePath(QStringLiteral("E2.idx"));
    QFile file(path);
    // Every row writes the same E2.idx, so the last row's content has to go first.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A good line after it: one bad line never costs the rest.
    file.write(line + (line.endsWith('\n') ? "" : "\n") + "\tlast\t\t\n");
    // Closing writes out the buffered bytes before the reader opens the file by its path.
    file.close();
    const QList<IndexedPackage> packages = readServerIndex(path);
    // A refused line leaves only "last", which makes 1. An accepted one comes before it, which
    // makes 2.
    QCOMPARE(packages.size(), read.isEmpty() ? 1 : 2);
    QCOMPARE(packages.last().name, QStringLiteral("last"));
    if (!read.isEmpty()) {
        const IndexedPackage& first = packages.first();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{first.folder, first.name, first.version, first.summary}), read);
    }
}

void TestServerIndex::missingFileIsEmpty()
{
    QVERIFY(readServerIndex(dir.filePath(QStringLiteral("none"))).isEmpty());
    // The folder follows the name after a middle dot. A package in the root shows its name alone,
    // with no dot left hanging.
    QCOMPARE(indexedRow({QStringLiteral("games/arcade"), QStringLiteral("snake"), {}, {}}),
             QStringLiteral("snake \u00b7 games/arcade"));
    QCOMPARE(indexedRow({QString(), QStringLiteral("hello"), {}, {}}), QStringLiteral("hello"));
}

QTEST_GUILESS_MAIN(TestServerIndex)
#include "tst_serverindex.moc"
