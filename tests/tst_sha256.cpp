// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/sha256.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

// Sha256 against Qt's own SHA-256: at the block and padding edges, split
// into parts, and read from a device in more than one buffer.
class TestSha256 : public QObject {
    Q_OBJECT
private slots:
    void matchesQt_data();
    void matchesQt();
    void knownValue();
};

void TestSha256::matchesQt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("split");
    QTest::newRow("empty") << QByteArray() << 0;
    // 55 bytes leave room for the length in the last block, 56 do not.
    for (int size : {1, 55, 56, 63, 64, 65, 1000})
        QTest::addRow("%d bytes", size) << QByteArray(size, 'x') << size / 3;
    // The device is read 64 KiB at a time.
    QByteArray big(64 * 1024 + 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 131);
    QTest::newRow("past one read") << big << 64 * 1024;
}

void TestSha256::matchesQt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, split);
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QCOMPARE(Sha256::of({bytes}), expected);
    QCOMPARE(Sha256::of({QByteArrayView(bytes).first(split), QByteArrayView(bytes).sliced(split)}),
             expected);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(Sha256::ofDevice(device), expected);
}

void TestSha256::knownValue()
{
    QCOMPARE(Sha256::of({"a", "bc"}).toHex(),
             QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

QTEST_APPLESS_MAIN(TestSha256)
#include "tst_sha256.moc"
