// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/programLayout.h"
#include "repoFixture.h"
#include "sign/merkleTree.h"
#include "sign/secretKey.h"
#include "sign/serverTrust.h"
#include "sign/signature.h"
#include "sign/signedPage.h"
#include "sign/signedRoot.h"
#include "sign/signedTree.h"
#include "testFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

// The phone's judgment of a server from its signed root: trusted keys in
// keys/, expiry and the serials kept against rollback, the servers pinned to
// the keys that signed them, and the dates.
class TestServerTrust : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so a row never
    // sees the serials or pins that another left behind.
    void init();
    void verdicts_data();
    void verdicts();
    void rollbackRefused();
    void replayByEitherPinnedKeyRefused();
    void rootSpeaksForItsOwnServer_data();
    void rootSpeaksForItsOwnServer();
    void stateKeepsReadableLines_data();
    void stateKeepsReadableLines();
    void pinnedServerRefusesAnotherSignature_data();
    void pinnedServerRefusesAnotherSignature();
    void serverListKeyPinsFirstVisit_data();
    void serverListKeyPinsFirstVisit();
    void forgottenServerIsNew();
    void keysHandedOver();
    void datesJudged_data();
    void datesJudged();
    void timesPast2038_data();
    void timesPast2038();
    void fileCheckedBeforeUse();

private:
    // Held by pointer so that init() can swap in a new folder; the assignment deletes the old one
    // from disk.
    std::unique_ptr<QTemporaryDir> prog;
    QString progDir;
};

// A fixed clock, handed to judge() as an argument, so that expiry results don't depend on the day
// the tests run. It must be initialised before any row derives its dates from it.
static const QDateTime now(QDate(2027, 1, 1), QTime(12, 0), Qt::UTC);

static QByteArray fixture(const char* name)
{
    return fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/") + QLatin1String(name));
}

// The private half of the test.pub that init() puts in keys/, so a root signed with it is trusted
// unless a test removes that file.
static SecretKey testKey()
{
    return SecretKey::parse(fixture("test.key"));
}

static const QString url = QStringLiteral("http://server.example/");
static const QString mirror = QStringLiteral("http://mirror.example/");

// Gives the exact bytes that get signed: a header, one table entry with a made-up hash, then the
// root listing. The mirror is the same in each, so a server that takes such a root also records
// that mirror. nextKeys are the public keys the header names for a hand-over.
static QByteArray rootText(qint64 serial, const QDateTime& expires,
                           const QString& repository = QStringLiteral("demo"),
                           const QList<PublicKey>& nextKeys = {})
{
    SumFile sum;
    sum.setHeader({repository, serial, expires, {mirror}, nextKeys});
    sum.addEntry({QByteArray(64, 'a'), 3, QStringLiteral("E2.list")});
    return SignedRoot::signedPart(sum.toText(), "/games\n");
}

// The signature covers the text byte for byte. Tests get a failing one by signing one text and
// judging another.
static QByteArray signatureOf(const QByteArray& text, const SecretKey& key = testKey())
{
    return Signature::create(key, text, "timestamp:0\tfile:E2.root\thashed").toText();
}

void TestServerTrust::init()
{
    prog = std::make_unique<QTemporaryDir>();
    // The trailing slash belongs to the value, as the ProgramLayout paths and the tests all start
    // from this string.
    progDir = prog->path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(ProgramLayout::keysDir(progDir)));
    // Neither file is closed by hand: the QFile destructors flush and close them as init()
    // returns, before the test function reads keys/.
    QFile key(ProgramLayout::keysDir(progDir) + "test.pub");
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write(fixture("test.pub"));
    // A file that is no key does not stop the others.
    QFile junk(ProgramLayout::keysDir(progDir) + "broken.pub");
    QVERIFY(junk.open(QIODevice::WriteOnly));
}

void TestServerTrust::verdicts_data()
{
    // The status columns hold the enum cast to int, so verdicts() casts the result in the same way
    // before comparing.
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("reason");
    const QString testId = testKey().publicKey().keyIdText();
    const QByteArray current = rootText(100, now.addDays(1));
    const QByteArray expired = rootText(100, now.addSecs(-1));
    // Freshly generated and never written to keys/, so its signatures are valid but come from a
    // key the phone doesn't trust.
    const SecretKey stranger = SecretKey::generate();
    const int isSigned = int(ServerTrust::Status::Signed);
    const int isUnsigned = int(ServerTrust::Status::Unsigned);
    const int isBad = int(ServerTrust::Status::Bad);
    QTest::newRow("signed") << current << signatureOf(current) << isSigned << testId << QString();
    QTest::newRow("no signature") << current << QByteArray() << isUnsigned << QString()
                                  << QString();
    QTest::newRow("a signature naming no key")
        << current << QByteArray("garbage\n") << isUnsigned << QString() << QString();
    // The key id is still reported for an untrusted key, unlike in the two rows above, where the
    // signature names none.
    QTest::newRow("a key not trusted") << current << signatureOf(current, stranger) << isUnsigned
                                       << stranger.publicKey().keyIdText() << QString();
    // The copy matters: replace() edits in place, and the signature in this row must be over the
    // unchanged text. One letter differs, which is enough to make a trusted key's signature fail.
    QTest::newRow("root changed") << QByteArray(current).replace("demo", "demO")
                                  << signatureOf(current) << isBad << testId
                                  << "the signature does not verify";
    // An empty root beside a signature by a trusted key is Bad, not Unsigned: the signature names
    // a key that is held, and it doesn't verify.
    QTest::newRow("root missing") << QByteArray() << signatureOf(current) << isBad << testId
                                  << "the signature does not verify";
    QTest::newRow("expired") << expired << signatureOf(expired) << isBad << testId
                             << "the root expired on 2027-01-01T11:59:59Z";
    // Correctly signed, so the signature check passes and the refusal comes from reading the
    // table. A valid signature alone is not enough to be Signed.
    const QByteArray headless = QByteArray(64, 'a') + " 3 E2.list\n\n/games\n";
    QTest::newRow("no header") << headless << signatureOf(headless) << isBad << testId
                               << "the root's table is no signed root";
    const QByteArray tableless = "/games\n";
    QTest::newRow("no table") << tableless << signatureOf(tableless) << isBad << testId
                              << "the root's table is no signed root";
}

void TestServerTrust::verdicts()
{
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, signature);
    QFETCH(int, status);
    QFETCH(QString, keyId);
    QFETCH(QString, reason);
    ServerTrust trust(progDir);
    // No server is pinned yet, so a missing or unknown signature gives Unsigned and a failing one
    // Bad. The same faults at a pinned server give Changed, as
    // pinnedServerRefusesAnotherSignature() shows.
    const ServerTrust::Verdict verdict = trust.judge(url, root, signature, now);
    QCOMPARE(int(verdict.status), status);
    QCOMPARE(verdict.keyId, keyId);
    QCOMPARE(verdict.reason, reason);
    // The parsed root is handed out with a Signed verdict only, and the mirrors come with it;
    // callers can't get mirrors from a refused root.
    QCOMPARE(bool(verdict.root), verdict.status == ServerTrust::Status::Signed);
    QCOMPARE(verdict.mirrors, verdict.root ? QStringList{"http://mirror.example/"} : QStringList());
}

void TestServerTrust::rollbackRefused()
{
    // Each repository at a server of its own: a server takes only its own.
    const auto judged = [this](qint64 serial, const QString& repository) {
        const QByteArray root = rootText(serial, now.addDays(1), repository);
        // A new ServerTrust for each call, so the serials compared must have come back from the
        // state file and not from memory.
        return ServerTrust(progDir)
            .judge(url + repository + "/", root, signatureOf(root), now)
            .status;
    };
    using S = ServerTrust::Status;
    // The serial of demo goes 200, then 100 is refused as lower, 200 passes as equal, 300 raises
    // the mark, and 200 is then refused. A refused root leaves the mark alone, so the file ends
    // with 300.
    QCOMPARE(judged(200, "demo"), S::Signed);
    QCOMPARE(judged(100, "demo"), S::Bad);
    QCOMPARE(judged(200, "demo"), S::Signed);  // the same root fetched again
    QCOMPARE(judged(100, "other"), S::Signed); // serials are kept per repository
    QCOMPARE(judged(300, "demo"), S::Signed);
    QCOMPARE(judged(200, "demo"), S::Bad);
    QCOMPARE(fileContent(ProgramLayout::serialsState(progDir)), "300 demo\n100 other\n");
}

// While a pin holds A and B (the "keep both" hand-over), the highest serial
// counts for the repository whichever of them signed it.
void TestServerTrust::replayByEitherPinnedKeyRefused()
{
    const SecretKey a = testKey();
    // Not in keys/: it can sign only because the first root, signed by a, names it.
    const SecretKey b = SecretKey::generate();
    const auto judged = [this](const QByteArray& root, const SecretKey& key) {
        return ServerTrust(progDir).judge(url, root, signatureOf(root, key), now).status;
    };
    using S = ServerTrust::Status;
    const QByteArray byA = rootText(100, now.addDays(1), "demo", {b.publicKey()});
    // This root must name a in turn. A root by b that leaves a out would retire it, and the later
    // refusal of byA would then be Changed for its key, not Bad for its serial.
    const QByteArray byB = rootText(200, now.addDays(1), "demo", {a.publicKey()});
    QCOMPARE(judged(byA, a), S::Signed);
    QCOMPARE(judged(byB, b), S::Signed);
    QCOMPARE(judged(byA, a), S::Bad);
    // Serial 300 is above the 200 signed by b, so a may still sign. It names b again to keep both
    // pinned, and byB with its 200 is now the one too old.
    QCOMPARE(judged(rootText(300, now.addDays(1), "demo", {b.publicKey()}), a), S::Signed);
    QCOMPARE(judged(byB, b), S::Bad);
}

void TestServerTrust::rootSpeaksForItsOwnServer_data()
{
    QTest::addColumn<bool>("gamesFirst");
    QTest::newRow("games entered first") << true;
    QTest::newRow("tools entered first") << false;
}

// A second trusted key's root that names the games server as its mirror
// neither re-pins it nor has it pinned to that key: the honest games root is
// taken, and a root by the second key at the games URL refused.
void TestServerTrust::rootSpeaksForItsOwnServer()
{
    QFETCH(bool, gamesFirst);
    const SecretKey second = SecretKey::generate();
    QFile pub(ProgramLayout::keysDir(progDir) + "second.pub");
    QVERIFY(pub.open(QIODevice::WriteOnly));
    pub.write(second.publicKey().toText());
    // Closed by hand because the calls below read keys/ while this object is still alive; without
    // it the key could still sit in the write buffer.
    pub.close();
    const QString games = QStringLiteral("http://games.example/");
    const QString tools = QStringLiteral("http://tools.example/");
    const QString toolsMirror = QStringLiteral("http://tools-mirror.example/");
    SumFile sum;
    // The games server comes first in the mirror list, so the root of tools claims a server that
    // may already belong to another repository.
    sum.setHeader({QStringLiteral("tools"), 100, now.addDays(1), {games, toolsMirror}, {}});
    sum.addEntry({QByteArray(64, 'a'), 3, QStringLiteral("E2.list")});
    const QByteArray toolsRoot = SignedRoot::signedPart(sum.toText(), "/net\n");
    const QByteArray gamesRoot = rootText(100, now.addDays(1), QStringLiteral("games"));
    const auto judged = [this](const QString& at, const QByteArray& root, const SecretKey& key) {
        return ServerTrust(progDir).judge(at, root, signatureOf(root, key), now);
    };
    // Has to be called before the judge() that warns, once for each warning: an ignored message
    // covers one occurrence, and Qt Test fails the test if it never arrives.
    const auto gamesNotUsed = [] {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("http://games.example/ is pinned for another "
                                                "repository, not used as a mirror of "));
    };
    using S = ServerTrust::Status;
    // With games pinned first, the root of tools loses it as a mirror and a warning is logged. In
    // the other order no record holds games yet, so it stays in the mirror list and nothing is
    // logged.
    if (gamesFirst) {
        QCOMPARE(judged(games, gamesRoot, testKey()).status, S::Signed);
        gamesNotUsed();
    }
    // A mirror no record holds is pinned as the root's server's own.
    const ServerTrust::Verdict verdict = judged(tools, toolsRoot, second);
    QCOMPARE(verdict.status, S::Signed);
    const QStringList mirrors =
        gamesFirst ? QStringList{toolsMirror} : QStringList{games, toolsMirror};
    QCOMPARE(verdict.mirrors, mirrors);
    // Holds in both orders: having been recorded as a mirror of tools doesn't stop games from
    // being pinned to its own repository and key on its first visit.
    QCOMPARE(judged(games, gamesRoot, testKey()).status, S::Signed);
    // Signed by a trusted key and not expired, yet Changed, since games is by now pinned to
    // another key and repository.
    QCOMPARE(judged(games, toolsRoot, second).status, S::Changed);
    // Chosen itself, a mirror is judged by its own pin: none.
    gamesNotUsed();
    QCOMPARE(judged(toolsMirror, toolsRoot, second).status, S::Signed);
}

void TestServerTrust::stateKeepsReadableLines_data()
{
    // The column kept tells whether serial 500 for demo is expected to survive the reading of the
    // state text.
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("kept");
    const QByteArray id = testKey().publicKey().keyIdText().toLatin1();
    QTest::newRow("sound") << QByteArray("500 demo\n") << true;
    // Earlier versions kept a serial per key: each counts for its repository.
    QTest::newRow("a key's line") << id + " 500 demo\n" << true;
    QTest::newRow("another key's line") << QByteArray("0123456789ABCDEF 500 demo\n") << true;
    // The highest serial stands in the middle, so neither taking the first line nor taking the
    // last would pass.
    QTest::newRow("lines of two keys")
        << "0123456789ABCDEF 50 demo\n" + id + " 500 demo\n0123456789ABCDEF 60 demo\n"
        << true;
    QTest::newRow("a bad line after") << id + " 500 demo\nnonsense\n" << true;
    QTest::newRow("a bad line before") << "nonsense\n" + id + " 500 demo\n" << true;
    QTest::newRow("a lower serial after") << id + " 500 demo\n" + id + " 50 demo\n" << true;
    // Without its final newline the line is not counted, since what is there could be the start of
    // a longer name.
    QTest::newRow("cut short") << id + " 500 demo" << false;
    QTest::newRow("serial with a sign") << id + " +500 demo\n" << false;
    QTest::newRow("a serial of 16 digits") << id + " 1000000000000000 demo\n" << false;
    // Sixteen digits could be a key id or a serial. Were they read as a serial, the root with
    // serial 100 would be refused; the line is dropped instead.
    QTest::newRow("a key id of digits alone, no serial")
        << QByteArray("1234567890123456 demo\n") << false;
    // The file is longer than MaxBytes by the length of its first line. The whole line at the
    // front still counts, and the cut-off tail is dropped.
    QTest::newRow("too long, cut at a line")
        << id + " 500 demo\n" + QByteArray(SerialStore::MaxBytes, 'x') << true;
}

// One line that cannot be read costs that line, never the rollback check of
// the others, and a rewrite keeps the higher serial.
void TestServerTrust::stateKeepsReadableLines()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, kept);
    QFile file(ProgramLayout::serialsState(progDir));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(state);
    file.close();
    // Serial 100 works as the probe: it is refused if 500 was read for demo and accepted if that
    // line was lost.
    const QByteArray root = rootText(100, now.addDays(1));
    QCOMPARE(ServerTrust(progDir).judge(url, root, signatureOf(root), now).status,
             kept ? ServerTrust::Status::Bad : ServerTrust::Status::Signed);
    // A refused root writes nothing, so a second one has to be accepted for the file to be
    // rewritten. It is judged at an address of its own, because the demo root may just have pinned
    // the mirror for demo.
    const QByteArray other = rootText(100, now.addDays(1), QStringLiteral("other"));
    QCOMPARE(ServerTrust(progDir).judge(mirror + "x/", other, signatureOf(other), now).status,
             ServerTrust::Status::Signed);
    // Written anew, one line a repository.
    QCOMPARE(fileContent(ProgramLayout::serialsState(progDir)),
             kept ? "500 demo\n100 other\n" : "100 demo\n100 other\n");
}

void TestServerTrust::pinnedServerRefusesAnotherSignature_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("status");
    // Serial 200 is above the 100 of the first visit, so no row can fail for rollback; what
    // differs is the signature, the repository or the server.
    const QByteArray next = rootText(200, now.addDays(1));
    const QByteArray tools = rootText(200, now.addDays(1), QStringLiteral("tools"));
    const int changed = int(ServerTrust::Status::Changed);
    QTest::newRow("signed as before")
        << url << next << signatureOf(next) << int(ServerTrust::Status::Signed);
    QTest::newRow("signature stripped") << url << next << QByteArray() << changed;
    QTest::newRow("a key not trusted")
        << url << next << signatureOf(next, SecretKey::generate()) << changed;
    QTest::newRow("another repository") << url << tools << signatureOf(tools) << changed;
    // At a server without a pin this would be Bad. Here the pin turns any failure to prove the
    // known key into Changed.
    QTest::newRow("failing signature")
        << url << QByteArray(next).replace("E2.list", "E2.lisT") << signatureOf(next) << changed;
    // A mirror is judged by its own pin alone: it has none.
    QTest::newRow("mirror stripped")
        << mirror << next << QByteArray() << int(ServerTrust::Status::Unsigned);
    QTest::newRow("another server")
        << "http://other.example/" << next << QByteArray() << int(ServerTrust::Status::Unsigned);
}

// Trust on first use: once entered signed, a server takes only a root its
// keys sign for its repository.
void TestServerTrust::pinnedServerRefusesAnotherSignature()
{
    QFETCH(QString, at);
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, signature);
    QFETCH(int, status);
    const QByteArray first = rootText(100, now.addDays(1));
    QCOMPARE(ServerTrust(progDir).judge(url, first, signatureOf(first), now).status,
             ServerTrust::Status::Signed);
    // The trusted key itself is gone: the record holds the key.
    QVERIFY(QFile::remove(ProgramLayout::keysDir(progDir) + "test.pub"));
    // Created after the key file was removed, so it starts without that key in keys/ and has only
    // the stored pin to go by.
    ServerTrust trust(progDir);
    QVERIFY(trust.isPinned(url));
    QCOMPARE(int(trust.judge(at, root, signature, now).status), status);
}

void TestServerTrust::serverListKeyPinsFirstVisit_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("status");
    // The line fixes the key but not the repository, so any repository name is accepted on the
    // first visit and then recorded.
    const QByteArray root = rootText(100, now.addDays(1), QStringLiteral("any name"));
    const QByteArray pub = testKey().publicKey().toBase64();
    // Written without the trailing slash that url has; the two still have to be matched as the
    // same server.
    const QByteArray keyed = "http://server.example key=" + pub + "\n";
    const int changed = int(ServerTrust::Status::Changed);
    QTest::newRow("signed by the line's key")
        << keyed << signatureOf(root) << int(ServerTrust::Status::Signed);
    QTest::newRow("the first line for the server holds")
        << keyed + "http://server.example key=" + SecretKey::generate().publicKey().toBase64() +
               "\n"
        << signatureOf(root) << int(ServerTrust::Status::Signed);
    QTest::newRow("unsigned") << keyed << QByteArray() << changed;
    QTest::newRow("another key") << keyed << signatureOf(root, SecretKey::generate()) << changed;
    QTest::newRow("failing signature") << keyed << signatureOf(root + "x") << changed;
    // Cut to 40 characters the key can't be read, but the server still counts as pinned. Even a
    // good signature gives Changed, so a damaged line doesn't fall back to accepting anything.
    QTest::newRow("the line's key is no key") << "http://server.example key=" + pub.left(40) + "\n"
                                              << signatureOf(root) << changed;
    QTest::newRow("a line without a key") << QByteArray("http://server.example\n") << QByteArray()
                                          << int(ServerTrust::Status::Unsigned);
}

// keys/ is empty: the server list's line alone pins the server, and the
// first root it takes is recorded as any other.
void TestServerTrust::serverListKeyPinsFirstVisit()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, signature);
    QFETCH(int, status);
    QVERIFY(QDir(ProgramLayout::keysDir(progDir)).removeRecursively());
    QVERIFY(writeFile(ProgramLayout::serverListFile(progDir), line));
    const QByteArray root = rootText(100, now.addDays(1), QStringLiteral("any name"));
    ServerTrust trust(progDir);
    QVERIFY(!trust.hasKeys());
    // True from the list line alone, before any root has been taken, and also when the key in that
    // line is unreadable.
    QCOMPARE(trust.isPinned(url), line.contains("key="));
    QCOMPARE(int(trust.judge(url, root, signature, now).status), status);
    // Read from disk by a separate PinStore: only an accepted root leaves a record, so in the
    // refused rows the server stays pinned by its line and by nothing stored.
    const std::optional<ServerPin> pin = PinStore(ProgramLayout::pinsState(progDir)).pin(url);
    QCOMPARE(pin.has_value(), status == int(ServerTrust::Status::Signed));
    if (pin)
        QCOMPARE(pin->repository, QStringLiteral("any name"));
}

void TestServerTrust::forgottenServerIsNew()
{
    const QByteArray root = rootText(100, now.addDays(1));
    QCOMPARE(ServerTrust(progDir).judge(url, root, signatureOf(root), now).status,
             ServerTrust::Status::Signed);
    QVERIFY(ServerTrust(progDir).forget(url));
    // A new instance, so what it reports is what forget() left on disk.
    ServerTrust trust(progDir);
    QVERIFY(!trust.isPinned(url));
    // The mirror was recorded along with the server's pin and has to go with it, or it would stay
    // tied to a server that is no longer known.
    QVERIFY(PinStore(ProgramLayout::pinsState(progDir)).mirrorOf(mirror).isEmpty());
    // Unsigned, where a server still pinned would give Changed.
    QCOMPARE(trust.judge(url, root, QByteArray(), now).status, ServerTrust::Status::Unsigned);
}

// A root signed by A that names B lets B sign the next; a root by B that no
// longer names A retires it; a phone that missed the hand-over refuses B.
void TestServerTrust::keysHandedOver()
{
    const SecretKey a = testKey();
    const SecretKey b = SecretKey::generate();
    const auto judged = [this](const QString& at, const QByteArray& root, const SecretKey& key) {
        return ServerTrust(progDir).judge(at, root, signatureOf(root, key), now).status;
    };
    using S = ServerTrust::Status;
    const QString missed = QStringLiteral("http://missed.example/");
    const QByteArray before = rootText(100, now.addDays(1));
    // This server is pinned to a alone and never gets the hand-over root. Both servers carry the
    // repository demo and so share its serial, which is why the serials below keep rising from
    // 100.
    QCOMPARE(judged(missed, before, a), S::Signed);
    const QByteArray handOver = rootText(200, now.addDays(1), "demo", {b.publicKey()});
    QCOMPARE(judged(url, handOver, a), S::Signed);
    const QByteArray byB = rootText(300, now.addDays(1));
    QCOMPARE(judged(url, byB, b), S::Signed);
    // The key a is still in keys/ and 400 is above 300, so only the pin, now holding b alone, can
    // be what refuses this root.
    QCOMPARE(judged(url, rootText(400, now.addDays(1)), a), S::Changed);
    QCOMPARE(judged(url, rootText(400, now.addDays(1)), b), S::Signed);
    // Serial 300 is also below the 400 recorded for demo, but the verdict is Changed and not Bad:
    // the key's failure against the pin is what gets reported.
    QCOMPARE(judged(missed, byB, b), S::Changed);
    QCOMPARE(PinStore(ProgramLayout::pinsState(progDir)).pin(url)->keys.size(), 1);
}

void TestServerTrust::datesJudged_data()
{
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<int>("status");
    // In these rows the serial is the signing time in seconds since 1970, which lets it be
    // compared with the clock.
    const qint64 signedAt = now.toSecsSinceEpoch();
    // Exactly 86400 seconds ahead of the clock is still accepted; the next row, at twice that, is
    // not. Both expire nine days on, so expiry plays no part.
    QTest::newRow("a day ahead at most")
        << signedAt + 86400 << now.addDays(9) << now << int(ServerTrust::Status::Signed);
    QTest::newRow("two days ahead")
        << signedAt + 2 * 86400 << now.addDays(9) << now << int(ServerTrust::Status::FutureSerial);
    // Set back below the newest signing time seen, the clock revives nothing.
    QTest::newRow("expired, clock set back") << signedAt - 3 * 86400 << now.addDays(-1)
                                             << now.addDays(-2) << int(ServerTrust::Status::Bad);
    QTest::newRow("current, clock set back") << signedAt - 3 * 86400 << now.addDays(1)
                                             << now.addDays(-2) << int(ServerTrust::Status::Signed);
}

void TestServerTrust::datesJudged()
{
    QFETCH(qint64, serial);
    QFETCH(QDateTime, expires);
    QFETCH(QDateTime, clock);
    QFETCH(int, status);
    // Taken first to set the newest signing time seen. It has its own repository and server, so
    // its high serial doesn't count against the root judged below.
    const QByteArray seen = rootText(now.toSecsSinceEpoch(), now.addDays(1), "seen");
    QCOMPARE(ServerTrust(progDir).judge(mirror, seen, signatureOf(seen), now).status,
             ServerTrust::Status::Signed);
    // Asked of a new instance, so the time has been stored and outlives the object that saw it.
    QCOMPARE(ServerTrust(progDir).clockFloor(), now);
    const QByteArray root = rootText(serial, expires);
    QCOMPARE(int(ServerTrust(progDir).judge(url, root, signatureOf(root), clock).status), status);
}

// The phone's time_t ends in January 2038 (and an unsigned one in 2106):
// roots signed for many years are read and compared past both.
void TestServerTrust::timesPast2038_data()
{
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("reason");
    // This is 2^31 = 2147483648 seconds since 1970, the first second a signed 32-bit time can't
    // hold. The date below lies beyond 2^32 seconds, which is reached in February 2106.
    const QDateTime end32(QDate(2038, 1, 19), QTime(3, 14, 8), Qt::UTC);
    const QDateTime far(QDate(2107, 3, 1), QTime(0, 0), Qt::UTC);
    const qint64 signedNow = now.toSecsSinceEpoch();
    // If the expiry wrapped in 32 bits it would turn negative, a date in 1901, and this root would
    // wrongly count as expired.
    QTest::newRow("expiring past 2038") << signedNow << end32.addSecs(1) << now << QString();
    QTest::newRow("judged past 2038") << signedNow << far << end32.addSecs(1) << QString();
    QTest::newRow("signed past 2038")
        << end32.toSecsSinceEpoch() << far << end32.addSecs(1) << QString();
    QTest::newRow("judged past 2106") << signedNow << far << far.addSecs(-1) << QString();
    QTest::newRow("expired past 2106")
        << signedNow << far << far.addSecs(1) << "the root expired on 2107-03-01T00:00:00Z";
    // The reverse case: if the clock wrapped it would fall before 2027, and this long expired root
    // would pass as current.
    QTest::newRow("expired before 2038, judged past it")
        << signedNow << now << end32.addSecs(1) << "the root expired on 2027-01-01T12:00:00Z";
}

void TestServerTrust::timesPast2038()
{
    QFETCH(qint64, serial);
    QFETCH(QDateTime, expires);
    QFETCH(QDateTime, at);
    QFETCH(QString, reason);
    const QByteArray root = rootText(serial, expires);
    const ServerTrust::Verdict verdict =
        ServerTrust(progDir).judge(url, root, signatureOf(root), at);
    // An empty reason stands for Signed and a filled one for Bad, so the data needs no status
    // column.
    QCOMPARE(verdict.reason, reason);
    QCOMPARE(verdict.status,
             reason.isEmpty() ? ServerTrust::Status::Signed : ServerTrust::Status::Bad);
}

// From the signed root through a package's page down to its file, checked on disk.
void TestServerTrust::fileCheckedBeforeUse()
{
    const QByteArray package = "package bytes\n";
    SumFile files;
    // The hash and the exact size are both listed; fileMatches() gets this entry back at the end.
    files.addEntry({QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex(),
                    package.size(), QStringLiteral("p.pkg")});
    const QByteArray info = "E2=p.pkg\n";
    // The leaf for p is computed over the file table and the page body together, so the root's
    // single hash covers the package file through its page.
    const MerkleTree folder({{QStringLiteral("E2.list"), SignedPage::contentSha({}, "p\n")},
                             {QStringLiteral("p"), SignedPage::contentSha(files, info)}});
    SumFile root;
    root.setHeader({QStringLiteral("demo"), 1, now.addDays(1), {}, {}});
    root.addEntry({folder.root().toHex(), folder.size(), QStringLiteral("E2.signed")});
    const QByteArray rootSigned = SignedRoot::signedPart(root.toText(), "p\n");
    ServerTrust trust(progDir);
    const ServerTrust::Verdict verdict = trust.judge(url, rootSigned, signatureOf(rootSigned), now);
    QVERIFY(verdict.root);
    SignedTree tree(*verdict.root);
    QVERIFY(!tree.expected("/p/p.pkg").entry); // known from its page only
    // The page carries its proof against the folder's hash in the root. Opening it checks that and
    // makes the files it lists known to the tree, so it has to come before the second expected().
    const SignedTree::Opened opened =
        tree.open("/p/i.nfo", SignedPage::toText(*folder.proof("p"), files, info));
    QVERIFY2(opened.error.isNull(), qPrintable(opened.error));
    QCOMPARE(opened.body, info);
    const SignedTree::Expected expected = tree.expected("/p/p.pkg");
    QVERIFY2(expected.entry, qPrintable(expected.error));
    QCOMPARE(expected.entry->size, package.size());
    const QString local = prog->filePath("p.pkg");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();
    QVERIFY(SignedTree::fileMatches(local, *expected.entry));
    // One byte more makes 15 where 14 are listed. The file is closed before each check so that the
    // check reads what was really written.
    QVERIFY(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    QVERIFY(!SignedTree::fileMatches(local, *expected.entry));
    // A missing file counts as a mismatch, so callers need no separate check that it exists.
    QVERIFY(!SignedTree::fileMatches(prog->filePath("missing"), *expected.entry));
}

// No application object is created: the calls here return their results directly and need no event
// loop.
QTEST_APPLESS_MAIN(TestServerTrust)
#include "tst_servertrust.moc"
