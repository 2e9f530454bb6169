// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "engine/cachedFile.h"
#include "format/wholeFile.h"
#include "repoFixture.h"
#include "testFiles.h"
#include "tmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The one writer of whole files, and the cache's use of it, on a full tmpfs:
// QSaveFile's commit alone renames what the full disk cut over the file.
class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void fullDisk_data();
    void fullDisk();
    void readUpTo_data();
    void readUpTo();
};

void TestWholeFile::fullDisk_data()
{
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("size");
    // Within QSaveFile's buffer (only the flush meets the full disk) and past it.
    for (const int size : {100, 64 * 1024}) {
        QTest::addRow("state file over one, %d bytes", size)
            << false << QByteArray("old\n") << size;
        QTest::addRow("state file, none before, %d bytes", size) << false << QByteArray() << size;
        QTest::addRow("cache file over one, %d bytes", size) << true << QByteArray("old\n") << size;
    }
}

void TestWholeFile::fullDisk()
{
    QFETCH(bool, cache);
    QFETCH(QByteArray, before);
    QFETCH(int, size);
    QTemporaryDir base;
    const QString dir = base.filePath(QStringLiteral("disk"));
    const TmpfsMount disk(dir, 1024 * 1024);
    REQUIRE_TMPFS(disk);
    const QString path = dir + QStringLiteral("/file");
    if (!before.isNull())
        QVERIFY(writeFile(path, before));
    const QByteArray data(size, 'x');
    QString error;
    const auto write = [&] {
        return cache ? CachedFile::write(path, data) : WholeFile::write(path, data, error);
    };
    disk.fill();
    QVERIFY(!write());
    if (!cache)
        QCOMPARE(error, QStringLiteral("No space left on device"));
    // The file before whole, or for the cache none at all; no temporary left.
    QCOMPARE(QFile::exists(path), !cache && !before.isNull());
    if (!cache && !before.isNull())
        QCOMPARE(fileContent(path), before);
    QStringList left{QStringLiteral("filler")};
    if (QFile::exists(path))
        left.prepend(QStringLiteral("file"));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), left);
    disk.empty();
    QVERIFY(write());
    QCOMPARE(fileContent(path), data);
}

void TestWholeFile::readUpTo_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("limit");
    QTest::addRow("empty") << 0 << 0 << 10;
    QTest::addRow("within its limit") << 100 << 0 << 1000;
    QTest::addRow("at its limit") << 1000 << 0 << 1000;
    QTest::addRow("past its limit") << 1001 << 0 << 1000;
    QTest::addRow("past its limit by far, in many steps") << 300 * 1024 << 0 << 200 * 1024;
    QTest::addRow("from where it stands") << 100 << 40 << 1000;
    QTest::addRow("no limit") << 100 << 0 << 0;
}

// The bytes a limit lets through, whatever the file's size; the buffer's
// size itself is not seen from outside.
void TestWholeFile::readUpTo()
{
    QFETCH(int, size);
    QFETCH(int, skipped);
    QFETCH(int, limit);
    QTemporaryDir dir;
    QByteArray data(size, 'x');
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(data) == size);
    out.close();
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly) && in.seek(skipped));
    QCOMPARE(WholeFile::readUpTo(in, limit), data.mid(skipped, limit));
}

BUNDOR_TEST_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
