// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/programLayout.h"
#include "repoFixture.h"
#include "sign/pinStore.h"
#include "sign/secretKey.h"

#include <QTemporaryDir>
#include <QTest>

// The record of servers entered signed: what is written is read back, a line
// that cannot be read costs that line, and the file stays within its bounds.
class TestPinStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTrip();
    void forgetDropsOneServer();
    void badLinesSkipped_data();
    void badLinesSkipped();
    void boundsHeld();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

static const QString server = QStringLiteral("http://127.0.0.1:8080/games/");
static const QString mirror = QStringLiteral("ftp://mirror.example/");

static PublicKey keyOf(const char* fixture)
{
    return PublicKey::parse(
        fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/") + QLatin1String(fixture)));
}

static void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

void TestPinStore::init()
{
    dir = std::make_unique<QTemporaryDir>();
    path = ProgramLayout::pinsState(dir->path() + QLatin1Char('/'));
}

void TestPinStore::roundTrip()
{
    const PublicKey a = keyOf("test.pub");
    const PublicKey b = SecretKey::generate().publicKey();
    PinStore store(path);
    QVERIFY(!store.pin(server));
    QVERIFY(store.setPin({server, mirror}, {QStringLiteral("games and tools"), {a, b}}));
    QCOMPARE(fileContent(path),
             (mirror + ' ' + a.toBase64() + ',' + b.toBase64() + " games and tools\n" + server +
              ' ' + a.toBase64() + ',' + b.toBase64() + " games and tools\n")
                 .toUtf8());
    const std::optional<ServerPin> read = PinStore(path).pin(mirror);
    QVERIFY(read);
    QCOMPARE(read->repository, QStringLiteral("games and tools"));
    QCOMPARE(read->keys.size(), 2);
    QCOMPARE(read->keys.at(1).keyId(), b.keyId());
    QCOMPARE(read->keys.at(1).key(), b.key());
}

void TestPinStore::forgetDropsOneServer()
{
    PinStore store(path);
    QVERIFY(store.setPin({server, mirror}, {QStringLiteral("demo"), {keyOf("test.pub")}}));
    QVERIFY(PinStore(path).forget(server));
    QVERIFY(!PinStore(path).pin(server));
    QVERIFY(PinStore(path).pin(mirror));
    QVERIFY(PinStore(path).forget(QStringLiteral("http://never.example/")));
}

void TestPinStore::badLinesSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray key = keyOf("test.pub").toBase64();
    QTest::newRow("no repository") << "http://a/ " + key;
    QTest::newRow("no keys") << QByteArray("http://a/  demo");
    QTest::newRow("key cut short") << "http://a/ " + key.chopped(4) + " demo";
    QTest::newRow("keys with an empty one") << "http://a/ " + key + ", demo";
    QTest::newRow("two blanks") << "http://a/  " + key + " demo";
    QTest::newRow("control in the name") << "http://a/ " + key + " de\x01mo";
    QTest::newRow("too long") << "http://a/ " + key + ' ' + QByteArray(PinStore::MaxLineBytes, 'x');
    QTest::newRow("binary") << QByteArray("\0\1\2 \3 \4", 7);
}

void TestPinStore::badLinesSkipped()
{
    QFETCH(QByteArray, line);
    const QByteArray good = server.toUtf8() + ' ' + keyOf("test.pub").toBase64() + " demo\n";
    write(path, line + '\n' + good + line + '\n');
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(path + ": 2 line(s) skipped that cannot be read, the first "
                                           "line 1"));
    const PinStore store(path);
    QVERIFY(store.pin(server));
    QVERIFY(!store.pin(QStringLiteral("http://a/")));
}

void TestPinStore::boundsHeld()
{
    // A file longer than its limit is read up to the last whole line within it.
    const QByteArray line = server.toUtf8() + ' ' + keyOf("test.pub").toBase64() + " demo\n";
    write(path, line + QByteArray(PinStore::MaxBytes - line.size() - 1, '#') + "\n" + line);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skipped"));
    QVERIFY(PinStore(path).pin(server));
    // No more servers than MaxPins are recorded, so the file stays under MaxBytes.
    QFile::remove(path);
    PinStore store(path);
    const ServerPin pin{QStringLiteral("demo"), {keyOf("test.pub")}};
    QStringList urls;
    for (int i = 0; i <= PinStore::MaxPins; ++i)
        urls.append(QStringLiteral("http://s%1.example/").arg(i));
    QVERIFY(store.setPin(urls, pin));
    QVERIFY(store.pin(urls.at(PinStore::MaxPins - 1)));
    QVERIFY(!store.pin(urls.last()));
    QVERIFY(fileContent(path).size() <= PinStore::MaxBytes);
    // A URL a line cannot hold is not recorded.
    QVERIFY(store.setPin({QStringLiteral("http://a b/")}, pin));
    QVERIFY(!PinStore(path).pin(QStringLiteral("http://a b/")));
}

QTEST_APPLESS_MAIN(TestPinStore)
#include "tst_pinstore.moc"
