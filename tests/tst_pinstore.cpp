// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/programLayout.h"
#include "repoFixture.h"
#include "sign/pinStore.h"
#include "sign/secretKey.h"

#include <QTemporaryDir>
#include <QTest>

// The record of servers entered signed and their mirrors: what is written is
// read back, a root's mirrors never touch another server's record, a line
// that cannot be read costs that line, and the file stays within its bounds
// without ever dropping a pin.
class TestPinStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTrip();
    void forgetDropsOneServer();
    void mirrorsPinned_data();
    void mirrorsPinned();
    void badLinesSkipped_data();
    void badLinesSkipped();
    void boundsHeld();
    void fullTableDropsNoPin();

private:
    // A pointer, so that init() can put a new directory in its place for each row; the old one is
    // deleted with its files at that moment.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

static const QString server = QStringLiteral("http://127.0.0.1:8080/games/");
static const QString mirror = QStringLiteral("ftp://mirror.example/");

// BUNDOR_TEST_DATA is a string literal that the compiler joins with "/sign/", so it must be
// defined as a quoted path when the tests are built.
static PublicKey keyOf(const char* fixture)
{
    return PublicKey::parse(
        fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/") + QLatin1String(fixture)));
}

// Replaces what the file held. The file is closed when this returns, so a PinStore made afterwards
// reads all of the data. A failed QVERIFY marks the test as failed but leaves only this helper,
// not the test that called it.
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

// A server's own record: URL, keys and repository name, parted by single blanks. The name comes
// last and runs to the end of the line, so it may hold blanks itself, as "games and tools" does in
// roundTrip().
static QByteArray ownLine(const QString& url, const QString& repository)
{
    return url.toUtf8() + ' ' + keyOf("test.pub").toBase64() + ' ' + repository.toUtf8() + '\n';
}

// A mirror's record has the word mirror-of where a server's own has its keys, and then the URL of
// the server it belongs to.
static QByteArray mirrorLine(const QString& url, const QString& of)
{
    return url.toUtf8() + " mirror-of " + of.toUtf8() + '\n';
}

// The records of a file whatever their order.
static QByteArrayList sortedLines(const QByteArray& text)
{
    // The newline at the end of the text leaves an empty last piece, so a file that lacks it
    // compares as different. Repeated records are kept and counted too.
    QByteArrayList lines = text.split('\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Checks the exact bytes that one store writes, then what a second store makes of them.
void TestPinStore::roundTrip()
{
    const PublicKey a = keyOf("test.pub");
    const PublicKey b = SecretKey::generate().publicKey();
    PinStore store(path);
    QVERIFY(!store.pin(server));
    QCOMPARE(store.pinServer(server, {QStringLiteral("games and tools"), {a, b}}, {mirror}),
             QStringList{mirror});
    // Order counts here: the mirror's line first, then the server's with both keys joined by a
    // comma.
    QCOMPARE(fileContent(path), mirrorLine(mirror, server) + server.toUtf8() + ' ' + a.toBase64() +
                                    ',' + b.toBase64() + " games and tools\n");
    const PinStore read(path);
    // A mirror is no server of its own: chosen itself, it is judged as new.
    QVERIFY(!read.pin(mirror));
    // For a mirror this is its server's URL; for a server pinned for itself it is empty.
    QCOMPARE(read.mirrorOf(mirror), server);
    QVERIFY(read.mirrorOf(server).isEmpty());
    const std::optional<ServerPin> pin = read.pin(server);
    QVERIFY(pin);
    QCOMPARE(pin->repository, QStringLiteral("games and tools"));
    QCOMPARE(pin->keys.size(), 2);
    // The keys come back in the order they were given, so b is the second.
    QCOMPARE(pin->keys.at(1).keyId(), b.keyId());
    QCOMPARE(pin->keys.at(1).key(), b.key());
}

void TestPinStore::forgetDropsOneServer()
{
    const QString other = QStringLiteral("http://other.example/");
    // Each server's own line is written before its mirror's, but the file is expected with the
    // mirror's first: the store writes records in its own order, not in that of the file it read.
    write(path, ownLine(server, "demo") + mirrorLine(mirror, server) + ownLine(other, "demo") +
                    mirrorLine("http://m.example/", other));
    QVERIFY(PinStore(path).forget(server));
    // Its mirrors go with it; another server's stay.
    QCOMPARE(fileContent(path), mirrorLine("http://m.example/", other) + ownLine(other, "demo"));
    // A server that is not in the file counts as forgotten, not as a failure.
    QVERIFY(PinStore(path).forget(QStringLiteral("http://never.example/")));
}

void TestPinStore::mirrorsPinned_data()
{
    // The file before the call, the mirrors passed to pinServer(), those it must return, the
    // records afterwards in whatever order, and whether a warning must come.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("mirrors");
    QTest::addColumn<QStringList>("usable");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("warned");
    const QString m1 = QStringLiteral("http://m1.example/");
    const QString m2 = QStringLiteral("http://m2.example/");
    const QString games = QStringLiteral("http://games.example/");
    // All own lines carry the same key, so in these rows the repository's name tells one
    // repository from another: games.example is pinned once for "games" and once for "demo".
    const QByteArray own = ownLine(server, "demo");
    // The mirrors come back in the order they were named, m2 before m1.
    QTest::newRow("new mirrors pinned as the server's")
        << QByteArray() << QStringList{m2, m1} << QStringList{m2, m1}
        << mirrorLine(m1, server) + mirrorLine(m2, server) + own << false;
    // A root of another repository that names a server never re-pins it.
    QTest::newRow("a server pinned for itself stays")
        << ownLine(games, "games") << QStringList{games, m1} << QStringList{m1}
        << ownLine(games, "games") + mirrorLine(m1, server) + own << true;
    // The refused mirror does not stop the server: its own record is added all the same.
    QTest::newRow("another server's mirror stays")
        << ownLine(games, "games") + mirrorLine(m1, games) << QStringList{m1} << QStringList()
        << ownLine(games, "games") + mirrorLine(m1, games) + own << true;
    // What is pinned for the same repository serves it, its record as it was.
    QTest::newRow("a server of the repository used")
        << ownLine(games, "demo") << QStringList{games} << QStringList{games}
        << ownLine(games, "demo") + own << false;
    // m1 may be used for this server but stays recorded as the mirror of games.example; it gets no
    // second record.
    QTest::newRow("a mirror of the repository used")
        << ownLine(games, "demo") + mirrorLine(m1, games) << QStringList{m1} << QStringList{m1}
        << ownLine(games, "demo") + mirrorLine(m1, games) + own << false;
    QTest::newRow("itself and repeats left out")
        << QByteArray() << QStringList{server, m1, m1} << QStringList{m1}
        << mirrorLine(m1, server) + own << false;
    QStringList many;
    QByteArray pinned;
    // The number is padded to three digits, 7 giving m007.
    for (int i = 0; i < 300; ++i)
        many.append(QStringLiteral("http://m%1.example/").arg(i, 3, 10, QLatin1Char('0')));
    for (const QString& each : many.first(PinStore::MaxMirrors))
        pinned += mirrorLine(each, server);
    QTest::newRow("the first 8 taken")
        << QByteArray() << many << many.first(PinStore::MaxMirrors) << pinned + own << false;
    // The server's mirrors are replaced as a set: m1 was pinned for it, is not in the new list and
    // so loses its record.
    QTest::newRow("a mirror no longer named retired")
        << own + mirrorLine(m1, server) + mirrorLine(m2, server) << QStringList{m2}
        << QStringList{m2} << mirrorLine(m2, server) + own << false;
    // Chosen itself, a server's own record takes the place of a mirror's.
    QTest::newRow("a mirror entered itself")
        << ownLine(games, "games") + mirrorLine(server, games) << QStringList() << QStringList()
        << ownLine(games, "games") + own << false;
}

void TestPinStore::mirrorsPinned()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, mirrors);
    QFETCH(QStringList, usable);
    QFETCH(QByteArray, after);
    QFETCH(bool, warned);
    write(path, before);
    // Must come before the call that warns. An announced message that does not appear fails the
    // test, so this also proves the warning.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pinned for another repository"));
    PinStore store(path);
    // The same name and key as in ownLine(server, "demo"), which is what the rows expect to find
    // in the file.
    QCOMPARE(store.pinServer(server, {QStringLiteral("demo"), {keyOf("test.pub")}}, mirrors),
             usable);
    QCOMPARE(sortedLines(fileContent(path)), sortedLines(after));
}

void TestPinStore::badLinesSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray key = keyOf("test.pub").toBase64();
    QTest::newRow("no repository") << "http://a/ " + key;
    // Nothing stands between the two blanks, so the field for the keys is empty.
    QTest::newRow("no keys") << QByteArray("http://a/  demo");
    // Base64 goes in groups of four characters, so without its last four the text still decodes;
    // it is the key's length that is wrong.
    QTest::newRow("key cut short") << "http://a/ " + key.chopped(4) + " demo";
    // The comma is followed by an empty key. The good key before it does not save the line.
    QTest::newRow("keys with an empty one") << "http://a/ " + key + ", demo";
    QTest::newRow("two blanks") << "http://a/  " + key + " demo";
    // The escape \x takes in all hex digits that follow; it ends here because m is not one.
    QTest::newRow("control in the name") << "http://a/ " + key + " de\x01mo";
    // Delete is 0x7f, above the other control characters that end at 0x1f, so a test for those
    // alone would let it through.
    QTest::newRow("delete in the name") << "http://a/ " + key + " de\x7fmo";
    QTest::newRow("control in the URL") << "http://a/\x1f " + key + " demo";
    QTest::newRow("delete in the URL") << "http://a/\x7f " + key + " demo";
    // The name by itself has as many bytes as a line may have, so with URL and key the line is
    // over the limit, though otherwise well formed.
    QTest::newRow("too long") << "http://a/ " + key + ' ' + QByteArray(PinStore::MaxLineBytes, 'x');
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\0\1\2 \3 \4", 7);
    QTest::newRow("a mirror of itself") << QByteArray("http://a/ mirror-of http://a/");
    QTest::newRow("a mirror of no server") << QByteArray("http://a/ mirror-of ");
    // A repository's name may hold blanks, but what follows mirror-of must be a single URL.
    QTest::newRow("a mirror of two") << QByteArray("http://a/ mirror-of http://b/ http://c/");
}

void TestPinStore::badLinesSkipped()
{
    QFETCH(QByteArray, line);
    const QByteArray good = ownLine(server, "demo");
    write(path, line + '\n' + good + line + '\n');
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(path + ": 2 line(s) skipped that cannot be read, the first "
                                           "line 1"));
    const PinStore store(path);
    QVERIFY(store.pin(server));
    QVERIFY(!store.pin(QStringLiteral("http://a/")));
    QVERIFY(store.mirrorOf(QStringLiteral("http://a/")).isEmpty());
}

void TestPinStore::boundsHeld()
{
    // A file longer than its limit is read up to the last whole line within it.
    const QByteArray line = ownLine(server, "demo");
    // The first line, the filler and its newline make exactly MaxBytes, so the last line lies
    // wholly beyond the limit. The filler is within it but is no record, hence the warning.
    write(path, line + QByteArray(PinStore::MaxBytes - line.size() - 1, '#') + "\n" + line);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("skipped"));
    QVERIFY(PinStore(path).pin(server));
    // A URL a line cannot hold is not recorded.
    QFile::remove(path);
    PinStore store(path);
    const QString blank = QStringLiteral("http://a b/");
    QCOMPARE(store.pinServer(blank, {QStringLiteral("demo"), {keyOf("test.pub")}}, {mirror}),
             QStringList());
    QVERIFY(!PinStore(path).pin(blank));
    QVERIFY(PinStore(path).mirrorOf(mirror).isEmpty());
}

// Full, the table keeps every pin: a new server or mirror is not pinned, and
// such a mirror not used. Mirrors take half of it at most, so that the
// mirrors of a few hostile roots never leave a server unpinned.
void TestPinStore::fullTableDropsNoPin()
{
    QByteArray full;
    // So many servers, each with the most mirrors it may have, use up the mirrors' share. With a
    // share of 128 and 8 mirrors each, say, it would take 16 servers.
    const int servers = PinStore::MaxMirrorPins / PinStore::MaxMirrors;
    for (int i = 0; i < servers; ++i) {
        const QString each = QStringLiteral("http://s%1.example/").arg(i, 3, 10, QLatin1Char('0'));
        full += ownLine(each, "demo");
        // The server's number is not padded here: s000.example has the mirrors s0-m0.example and
        // so on.
        for (int m = 0; m < PinStore::MaxMirrors; ++m)
            full += mirrorLine(QStringLiteral("http://s%1-m%2.example/").arg(i).arg(m), each);
    }
    write(path, full);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(path + ": full, the mirror " + mirror +
                                                  " not pinned and not "
                                                  "used"));
    // Only the mirrors' share is used up: the server still finds room and is pinned, while its
    // mirror is neither recorded nor returned.
    QCOMPARE(
        PinStore(path).pinServer(server, {QStringLiteral("demo"), {keyOf("test.pub")}}, {mirror}),
        QStringList());
    QCOMPARE(sortedLines(fileContent(path)), sortedLines(full + ownLine(server, "demo")));
    // Servers fill the rest; then one more is not pinned, and nothing is dropped.
    const ServerPin pin{QStringLiteral("demo"), {keyOf("test.pub")}};
    // Made after the call above has written the file, so it starts from that state with the new
    // server in it.
    PinStore store(path);
    // Starts at the number of pins already held: each server with its mirrors, and one for the
    // server just added. Counting on to MaxPins therefore fills the table exactly.
    for (int i = servers * (PinStore::MaxMirrors + 1) + 1; i < PinStore::MaxPins; ++i)
        store.pinServer(QStringLiteral("http://t%1.example/").arg(i), pin, {});
    const QString last = QStringLiteral("http://last.example/");
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(path + ": full, the server " + last + " not pinned"));
    store.pinServer(last, pin, {});
    // Read back from the file, so the checks below hold for what was stored, not just for the
    // table in memory.
    const PinStore read(path);
    QVERIFY(!read.pin(last));
    QVERIFY(read.pin(server));
    QVERIFY(read.pin(QStringLiteral("http://s000.example/")));
    QCOMPARE(read.mirrorOf(QStringLiteral("http://s0-m0.example/")),
             QStringLiteral("http://s000.example/"));
    // Each record ends in one newline, so their count is the number of pins: the last server was
    // not added and none was lost for it.
    QCOMPARE(fileContent(path).count('\n'), PinStore::MaxPins);
    QVERIFY(fileContent(path).size() <= PinStore::MaxBytes);
}

// Plain calls and files need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestPinStore)
#include "tst_pinstore.moc"
