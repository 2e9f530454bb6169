// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/dataCounter.h"
#include "format/programLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Data used: the total kept across runs in its state file.
class TestDataCounter : public QObject {
    Q_OBJECT
private slots:
    void keptAcrossRuns_data();
    void keptAcrossRuns();
};

void TestDataCounter::keptAcrossRuns_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<qint64>("kept");
    QTest::newRow("sound") << QByteArray("5000\n") << qint64(5000);
    // A null array, not merely an empty one, marks the row with no state file: the test asks
    // isNull(), so QByteArray("") would still create one.
    QTest::newRow("missing") << QByteArray() << qint64(0);
    QTest::newRow("no number") << QByteArray("lots\n") << qint64(0);
    QTest::newRow("negative") << QByteArray("-5\n") << qint64(0);
}

void TestDataCounter::keptAcrossRuns()
{
    QFETCH(QByteArray, state);
    QFETCH(qint64, kept);
    QTemporaryDir dir;
    const QString path = ProgramLayout::dataState(dir.path() + QLatin1Char('/'));
    if (!state.isNull()) {
        // The block closes the file, and so flushes it, before the counter opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(state);
    }
    DataCounter counter;
    counter.open(path);
    QCOMPARE(counter.total(), kept);
    // Within a minute of the last write nothing is written; at exit it is.
    counter.add(100);
    counter.add(20);
    // run() counts what this object was given, 100 + 20 = 120; total() adds what the file held,
    // 5120 in the "sound" row.
    QCOMPARE(counter.run(), 120);
    QCOMPARE(counter.total(), kept + 120);
    // A second counter on the same path shows what is on disk, not what the first holds in memory.
    DataCounter early;
    early.open(path);
    QCOMPARE(early.total(), kept);
    counter.save();
    DataCounter next;
    next.open(path);
    QCOMPARE(next.run(), 0);
    QCOMPARE(next.total(), kept + 120);
}

QTEST_APPLESS_MAIN(TestDataCounter)
#include "tst_datacounter.moc"
