// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/favourites.h"
#include "repoFixture.h"
#include "testFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// favourites.state: kept across a reading, the lines that break it skipped.
class TestFavourites : public QObject {
    Q_OBJECT
private slots:
    void addedKeptAndRemoved();
    void lines_data();
    void lines();
    void fullListRefuses();
};

void TestFavourites::addedKeptAndRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favourites.state"));
    const Favourite folder{"http://a/", "games", ""};
    // The tab is also the separator in the file, so this field has to be escaped there to come
    // back as one field.
    const Favourite package{"ftp://b/", "", "tab\there"};
    {
        // The block ends this object before the file is read again, so the records compared below
        // can come from the file alone.
        Favourites favourites(path);
        QVERIFY(favourites.add(folder));
        QVERIFY(favourites.add(package));
        QVERIFY(!favourites.add(folder));
    }
    Favourites again(path);
    QCOMPARE(again.records(), (QList<Favourite>{folder, package}));
    QVERIFY(again.contains(package));
    QVERIFY(again.remove(folder));
    QVERIFY(!again.remove(folder));
    // A fresh reading while the other object is still alive: the removal must already be in the
    // file by then.
    QCOMPARE(Favourites(path).records(), QList<Favourite>{package});
    QCOMPARE(fileContent(path), QByteArray("ftp://b/\t\ttab\\there\n"));
}

void TestFavourites::lines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("records");
    QTest::newRow("a folder and a package") << QByteArray("http://a/\tg\t\nhttp://a/\tg\tp\n") << 2;
    // One line for each fault in the name: an empty server, then two fields, then four. None of
    // them counts.
    QTest::newRow("no server, two fields, four")
        << QByteArray("\tg\tp\nhttp://a/\tg\nhttp://a/\tg\tp\tx\n") << 0;
    QTest::newRow("twice: the first") << QByteArray("http://a/\tg\tp\nhttp://a/\tg\tp\n") << 1;
    // Only the line with the unknown escape is dropped. The next one is read, and its two empty
    // fields are allowed.
    QTest::newRow("a bad escape") << QByteArray("http://a/\t\\q\tp\nhttp://b/\t\t\n") << 1;
    // The last line ends after its second field, and the whole line before it survives.
    QTest::newRow("cut short") << QByteArray("http://a/\tg\tp\nhttp://b/\tg") << 1;
}

void TestFavourites::lines()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favourites.state"));
    QVERIFY(writeFile(path, file));
    QTEST(int(Favourites(path).records().size()), "records");
}

void TestFavourites::fullListRefuses()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favourites.state"));
    QByteArray file;
    // The number makes each record different. Equal lines would be merged as duplicates and the
    // list would never fill up.
    for (int i = 0; i < Favourites::MaxRecords + 5; ++i)
        file += "http://a/\t" + QByteArray::number(i) + "\t\n";
    QVERIFY(writeFile(path, file));
    Favourites favourites(path);
    QCOMPARE(favourites.records().size(), Favourites::MaxRecords);
    // Has to come before the call that warns. The test also fails if no such warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not added"));
    // This record is not in the list yet, so the refusal comes from the limit and not from a
    // duplicate.
    QVERIFY(!favourites.add({"http://b/", "", ""}));
}

QTEST_APPLESS_MAIN(TestFavourites)
#include "tst_favourites.moc"
