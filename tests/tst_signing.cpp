// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLayout.h"
#include "repoFixture.h"
#include "sign/publicKey.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/sumChain.h"
#include "sign/sumFile.h"

#include <QCryptographicHash>
#include <QTest>

// The signature and hash list formats: the key files and signatures that
// minisign wrote for the fixtures in data/sign, and E2.sum.
class TestSigning : public QObject {
    Q_OBJECT
private slots:
    void publicKeys_data();
    void publicKeys();
    void secretKeyFromMinisign();
    void protectedKeyRoundTrip();
    void greedyKeyRefused();
    void signatures_data();
    void signatures();
    void signedHere();
    void sums_data();
    void sums();
    void sumRoundTrip();
    void places_data();
    void places();
    void chain_data();
    void chain();
    void chainFedStepByStep();
};

static QByteArray fixture(const char* name)
{
    return fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/") + QLatin1String(name));
}

// The id of the key pair in test.key and test.pub, as keyIdText() spells it.
static const QByteArray testKeyId = "7CAD85B75EC0A592";

void TestSigning::publicKeys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QList<QByteArray> lines = fixture("test.pub").split('\n');
    QTest::newRow("minisign's file") << fixture("test.pub") << true;
    // Line ends are read leniently but written in one way: publicKeys() expects toText() to give
    // the fixture's bytes for this row too.
    QTest::newRow("CR LF, no last line end") << lines.at(0) + "\r\n" + lines.at(1) << true;
    QTest::newRow("no comment line") << lines.at(1) + '\n' << false;
    // The "*" is outside the base64 alphabet. QByteArray::fromBase64() skips such characters by
    // default, so a parser must look for them itself.
    QTest::newRow("not base64") << lines.at(0) + "\nRWS*" + lines.at(1).mid(4) + '\n' << false;
    // Four characters of base64 are three bytes, so the key decodes well but is too short.
    QTest::newRow("cut short") << lines.at(0) + '\n' + lines.at(1).chopped(4) + '\n' << false;
    // The first two bytes name the algorithm. With "Ex" in their place the length and the rest of
    // the key stay as they were.
    const QByteArray other = "Ex" + QByteArray::fromBase64(lines.at(1)).mid(2);
    QTest::newRow("not Ed25519") << lines.at(0) + '\n' + other.toBase64() + '\n' << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSigning::publicKeys()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const PublicKey key = PublicKey::parse(text);
    QCOMPARE(key.isValid(), valid);
    QCOMPARE(key.errorString().isEmpty(), valid);
    // Whatever the line ends were, a key that was read is written back as minisign's own file.
    if (valid)
        QCOMPARE(key.toText(), fixture("test.pub"));
}

void TestSigning::secretKeyFromMinisign()
{
    const SecretKey key = SecretKey::parse(fixture("test.key"));
    QVERIFY2(key.isValid(), qPrintable(key.errorString()));
    QVERIFY(!key.isLocked());
    QCOMPARE(key.publicKey().toText(), fixture("test.pub"));
    // Written back with the same bytes as minisign wrote.
    QCOMPARE(key.toText(QByteArray()).split('\n').at(1), fixture("test.key").split('\n').at(1));
}

void TestSigning::protectedKeyRoundTrip()
{
    const SecretKey made = SecretKey::generate();
    // Small limits keep the test fast; the file carries them.
    const SecretKey::KdfLimits quick{32768, 16 * 1024 * 1024};
    const QByteArray text = made.toText("correct horse", quick);
    QVERIFY(text.startsWith("untrusted comment: minisign encrypted secret key\n"));
    SecretKey read = SecretKey::parse(text);
    QVERIFY(read.isValid());
    QVERIFY(read.isLocked());
    // As long as the key is locked it gives no public key, so a caller must unlock it before
    // comparing or signing.
    QVERIFY(!read.publicKey().isValid());
    // A wrong passphrase leaves the object usable: it stays locked, and the same object takes the
    // right one two lines on.
    QVERIFY(!read.unlock("wrong horse"));
    QCOMPARE(read.errorString(), "wrong passphrase");
    QVERIFY(read.unlock("correct horse"));
    QCOMPARE(read.publicKey().toText(), made.publicKey().toText());
    // Ed25519 signatures are deterministic, so equal signatures show that the secret half came
    // back unchanged as well.
    QCOMPARE(read.sign("m"), made.sign("m"));
}

// A key file may name any scrypt limits: beyond minisign's it is refused
// before scrypt could take the machine's memory.
void TestSigning::greedyKeyRefused()
{
    const QByteArray text = SecretKey::generate().toText("p", {32768, 16 * 1024 * 1024});
    QByteArray blob = QByteArray::fromBase64(text.split('\n').at(1));
    // In minisign's layout three two-byte algorithm names, a salt of 32 bytes and the 8-byte
    // operations limit come first, so the memory limit starts at byte 46.
    const int memoryAt = 6 + 32 + 8;
    // The limit is stored with its lowest byte first, so this sets the highest of its eight bytes
    // and asks for about 9 * 10^18 bytes.
    blob[memoryAt + 7] = char(0x7f);
    const SecretKey key = SecretKey::parse(text.split('\n').at(0) + '\n' + blob.toBase64() + '\n');
    // The key is refused by parse() already, with no passphrase given.
    QVERIFY(!key.isValid());
    QCOMPARE(key.errorString(), "the key asks scrypt for more than minisign ever does");
}

void TestSigning::signatures_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<bool>("verified");
    const QByteArray sig = fixture("hello.txt.minisig");
    const QByteArray hello = fixture("hello.txt");
    const QByteArray pub = fixture("test.pub");
    // Four lines matter: 0 the untrusted comment, 1 the signature, 2 the trusted comment, 3 the
    // global signature.
    const QList<QByteArray> lines = sig.split('\n');
    // Turns over the lowest bit of one byte in a base64 line and encodes it again, so the file
    // stays well-formed and just its meaning changes.
    const auto flipped = [&lines](int line, int byte) {
        QByteArray raw = QByteArray::fromBase64(lines.at(line));
        raw[byte] = char(raw.at(byte) ^ 1);
        QList<QByteArray> changed = lines;
        changed[line] = raw.toBase64();
        return changed.join('\n');
    };
    QTest::newRow("prehashed") << sig << hello << pub << true;
    // Two kinds of signature are accepted: over a hash of the message here, and over the message
    // itself in the next row.
    QTest::newRow("legacy, over the message")
        << fixture("hello.txt.legacy.minisig") << hello << pub << true;
    QTest::newRow("message changed") << sig << QByteArray("hellO\n") << pub << false;
    // The message and its signature are untouched. The trusted comment is covered by the global
    // signature, which no longer fits.
    QTest::newRow("trusted comment changed")
        << QByteArray(sig).replace("bundor test", "bundor tesT") << hello << pub << false;
    // In the decoded line two bytes name the algorithm and eight hold the key id, so byte 20 lies
    // within the signature, and byte 2, used further down, is the first of the key id.
    QTest::newRow("signature changed") << flipped(1, 20) << hello << pub << false;
    QTest::newRow("global signature changed") << flipped(3, 0) << hello << pub << false;
    // The signature bytes are still right for this key, but a signature that names another key is
    // not accepted.
    QTest::newRow("key id changed") << flipped(1, 2) << hello << pub << false;
    QTest::newRow("another key") << sig << hello << SecretKey::generate().publicKey().toText()
                                 << false;
    // Keeps the first two lines. The signature over the message is whole, yet without the trusted
    // comment and its global signature nothing is verified.
    QTest::newRow("no trusted comment") << lines.mid(0, 2).join('\n') << hello << pub << false;
}

void TestSigning::signatures()
{
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, publicKey);
    QFETCH(bool, verified);
    const Signature sig = Signature::parse(signature);
    // Parse errors are not checked before, so a signature that could not be read must also give
    // false here.
    QCOMPARE(sig.verify(PublicKey::parse(publicKey), message), verified);
}

void TestSigning::signedHere()
{
    const SecretKey key = SecretKey::parse(fixture("test.key"));
    const Signature made = Signature::create(key, "message", "timestamp:1\tfile:E2.sum\thashed");
    // Goes through the text form, so that writing and reading are tested together with signing.
    const Signature read = Signature::parse(made.toText());
    QCOMPARE(read.keyIdText(), testKeyId);
    QCOMPARE(read.trustedComment(), "timestamp:1\tfile:E2.sum\thashed");
    QVERIFY(read.verify(key.publicKey(), "message"));
    QVERIFY(!read.verify(key.publicKey(), "massage"));
    // The trusted comment takes one line of the file; a line break in it would push the global
    // signature out of its place, so such a signature is not made.
    QVERIFY(!Signature::create(key, "m", "two\nlines").isValid());
}

// Lower-case hex, the one spelling that the sum format takes.
static QByteArray hashOf(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Used for entries of different sizes in the rows below: parsing looks at the form of a hash and
// not at what it was made from.
static const QByteArray h = hashOf("x");

// The error column is null where the text must be read, and names then lists the entries in order.
// A refused text gives a message with its line number, counted from 1.
void TestSigning::sums_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");
    const QByteArray header = "repository=demo\nserial=1797755465\nexpires=2027-03-20T08:31:05Z\n";
    const QString bad = QStringLiteral("line %1 is neither a header line nor an entry");
    QTest::newRow("root") << header + "mirror=ftp://m.example/\n" + h + " 1 E2.list\n" + h +
                                 " 20 games/E2.sum\n"
                          << QString() << QStringList{"E2.list", "games/E2.sum"};
    // The name is the rest of the line after the second blank, so it may hold blanks itself, and
    // "=" in it does not turn the entry into a header line. A size of 0 is allowed.
    QTest::newRow("names with blanks and '='") << h + " 0 my game.pkg\n" + h + " 12 a=b\n"
                                               << QString() << QStringList{"my game.pkg", "a=b"};
    // Lets a later format add header keys without shutting out the readers of today.
    QTest::newRow("unknown header key ignored") << header + "colour=blue\n" + h + " 1 E2.list\n"
                                                << QString() << QStringList{"E2.list"};
    QTest::newRow("empty") << QByteArray() << QString() << QStringList();
    // A text cut off in the middle of a name would otherwise pass as a whole entry with a shorter
    // name.
    QTest::newRow("no last line end") << h + " 1 a"
                                      << "the last line has no line end" << QStringList();
    QTest::newRow("CR LF") << h + " 1 a\r\n" << bad.arg(1) << QStringList();
    QTest::newRow("upper-case hex") << h.toUpper() + " 1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("short hash") << h.chopped(1) + " 1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("size with a leading zero") << h + " 01 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("negative size") << h + " -1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("two blanks") << h + "  1 a\n" << bad.arg(1) << QStringList();
    // The second line is blamed even though it repeats the first exactly.
    QTest::newRow("duplicate name") << h + " 1 a\n" + h + " 1 a\n" << bad.arg(2) << QStringList();
    // Names are relative paths in one spelling: nothing that climbs out of the folder, no empty or
    // dot parts, no slash at either end and no control characters.
    for (const char* name : {"../a", "a/../b", "./a", "a//b", "/a", "a/", "a\tb"})
        QTest::addRow("name %s", name) << h + " 1 " + name + "\n" << bad.arg(1) << QStringList();
    QTest::newRow("a key that is no word") << QByteArray("a b=c\n") << bad.arg(1) << QStringList();
    // "serial=2" would be a good header line at the top. Once an entry has been read, the header
    // is closed.
    QTest::newRow("header after an entry") << h + " 1 a\nserial=2\n" << bad.arg(2) << QStringList();
    QTest::newRow("serial zero") << QByteArray("serial=0\n") << bad.arg(1) << QStringList();
    // One spelling of a time only, the one the writer writes.
    for (const char* expiry :
         {"2027-03-20T08:31:05", "2027-03-20T08:40.39Z", "2027-03-20T08:40Z",
          "2027-03-20T08:31:05.5Z", "2027-03-20T08:31:05+01:00", "2027-02-30T08:31:05Z",
          "2027-03-20T24:00:00Z", "2027-3-20T08:31:05Z", "2027-03-20 08:31:05Z"})
        QTest::addRow("expiry %s", expiry) << QByteArray("expires=") + expiry + "\n"
                                           << bad.arg(1) << QStringList();
    QTest::newRow("mirror with a blank") << header + "mirror=http://a b/\n"
                                         << bad.arg(4) << QStringList();
    QTest::newRow("mirror of another scheme") << header + "mirror=file:///etc/\n"
                                              << bad.arg(4) << QStringList();
    const QByteArray pubLine = fixture("test.pub").split('\n').at(1);
    // The same key given twice is not an error, which also lets the row below repeat one key as
    // often as it likes.
    QTest::newRow("next keys") << header + "key=" + pubLine + "\nkey=" + pubLine + "\n"
                               << QString() << QStringList();
    QTest::newRow("key not base64 of a key") << header + "key=" + pubLine.chopped(4) + "\n"
                                             << bad.arg(4) << QStringList();
    QTest::newRow("key with a blank") << header + "key=" + pubLine + " \n"
                                      << bad.arg(4) << QStringList();
    QByteArray keys;
    for (int i = 0; i <= SumHeader::MaxNextKeys; ++i)
        keys += "key=" + pubLine + '\n';
    QTest::newRow("too many keys")
        << header + keys << bad.arg(4 + SumHeader::MaxNextKeys) << QStringList();
    // Each line is good in itself, so the error names the header and not a line.
    QTest::newRow("header without serial")
        << QByteArray("repository=demo\nexpires=2027-03-20T08:31:05Z\n")
        << "the header lacks repository, serial or expires" << QStringList();
}

void TestSigning::sums()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    const SumFile sum = SumFile::parse(text);
    QCOMPARE(sum.errorString(), error);
    // The names of a refused text are not looked at.
    if (!error.isNull())
        return;
    QStringList read;
    for (const SumEntry& entry : sum.entries())
        read.append(entry.name);
    QCOMPARE(read, names);
    // In the rows that can be read, a header is there exactly when the text opens with its
    // repository line; a plain list of entries is valid without one.
    QCOMPARE(bool(sum.header()), text.startsWith("repository="));
}

void TestSigning::sumRoundTrip()
{
    SumFile sum;
    // Added as b, then a, and written as a, then b: toText() sorts the entries by name, so the
    // same content gives the same bytes to sign, whatever the order of adding.
    sum.addEntry({hashOf("b"), 1, QStringLiteral("b")});
    sum.addEntry({hashOf("a"), 1, QStringLiteral("a")});
    sum.addEntry({hashOf("c"), 1, QStringLiteral("a")}); // replaces the first "a"
    const QDateTime expires(QDate(2027, 3, 20), QTime(8, 31, 5), Qt::UTC);
    const PublicKey next = PublicKey::parse(fixture("test.pub"));
    sum.setHeader(
        {QStringLiteral("demo"), 42, expires, {QStringLiteral("http://m.example/")}, {next}});
    // The exact bytes are part of the format: header lines in this order, then one line for each
    // mirror and key, then the entries.
    const QByteArray text = "repository=demo\nserial=42\nexpires=2027-03-20T08:31:05Z\n"
                            "mirror=http://m.example/\nkey=" +
                            fixture("test.pub").split('\n').at(1) + "\n" + hashOf("c") + " 1 a\n" +
                            hashOf("b") + " 1 b\n";
    QCOMPARE(sum.toText(), text);
    const SumFile read = SumFile::parse(text);
    QVERIFY(read.isValid());
    QCOMPARE(read.header()->serial, 42);
    QCOMPARE(read.header()->expires, expires);
    QCOMPARE(read.header()->mirrors, QStringList{"http://m.example/"});
    QCOMPARE(read.header()->nextKeys.size(), 1);
    QCOMPARE(read.header()->nextKeys.first().keyId(), next.keyId());
    QCOMPARE(read.header()->nextKeys.first().key(), next.key());
    QCOMPARE(read.entry("a")->sha256, hashOf("c"));
    // "c" was just the content hashed for the entry named a, never a name.
    QVERIFY(!read.entry("c"));
}

// The folder whose sum lists a path, and the name it has in that sum. A null name marks a path
// that has no place in a sum.
void TestSigning::places_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::newRow("root listing") << "/E2.list"
                                  << ""
                                  << "E2.list";
    QTest::newRow("doubled slashes") << "//games//E2.list"
                                     << "games"
                                     << "E2.list";
    QTest::newRow("package file") << "/games/chess/chess.pkg"
                                  << "games/chess"
                                  << "chess.pkg";
    // Pictures are listed by the package's own sum, with the subfolder as part of the name.
    QTest::newRow("screenshot") << "/games/chess/screens/0.png"
                                << "games/chess"
                                << "screens/0.png";
    // A sum cannot list itself, so the one of games/chess is found in the sum of games.
    QTest::newRow("a directory's sum") << "/games/chess/E2.sum"
                                       << "games"
                                       << "chess/E2.sum";
    QTest::newRow("a package's sum at the root") << "/hello/E2.sum"
                                                 << ""
                                                 << "hello/E2.sum";
    // Nothing stands above the root's sum, so no entry can vouch for it.
    QTest::newRow("root sum") << "/E2.sum" << QString() << QString();
    QTest::newRow("dot dot") << "/games/../E2.list" << QString() << QString();
    QTest::newRow("dot") << "/./E2.list" << QString() << QString();
    QTest::newRow("a directory") << "/games/" << QString() << QString();
}

void TestSigning::places()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    const auto place = ServerLayout::sumPlace(path);
    // The row with an empty folder is still a place: the name tells whether one is expected, not
    // the folder.
    QCOMPARE(bool(place), !name.isNull());
    if (place) {
        QCOMPARE(place->dir, dir);
        QCOMPARE(place->name, name);
    }
}

// A tree of three sums: the root lists games/E2.sum, which lists the
// package's, which lists its i.nfo.
static QHash<QString, QByteArray> smallTree()
{
    // Filled from the bottom up, because each sum needs the hash and the size of the file below
    // it.
    QHash<QString, QByteArray> files;
    files["/games/chess/i.nfo"] = "E2=chess.pkg\n";
    // 13 is the length of "E2=chess.pkg" with its line end.
    files["/games/chess/E2.sum"] = hashOf(files["/games/chess/i.nfo"]) + " 13 i.nfo\n";
    files["/games/E2.sum"] = hashOf(files["/games/chess/E2.sum"]) + " " +
                             QByteArray::number(files["/games/chess/E2.sum"].size()) +
                             " chess/E2.sum\n";
    files["/E2.sum"] = hashOf(files["/games/E2.sum"]) + " " +
                       QByteArray::number(files["/games/E2.sum"].size()) + " games/E2.sum\n";
    return files;
}

void TestSigning::chain_data()
{
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("intact") << QString() << QByteArray() << QString();
    // The replacement is as long as the original, for "E2=other.pkg" has 12 characters too, so the
    // hash and not the size gives it away.
    QTest::newRow("package sum changed")
        << "/games/chess/E2.sum" << hashOf("E2=other.pkg\n") + " 13 i.nfo\n"
        << "/games/chess/E2.sum does not match its entry";
    QTest::newRow("folder sum changed")
        << "/games/E2.sum" << QByteArray("junk\n") << "/games/E2.sum does not match its entry";
    // The null content tells chain() to remove the file; the empty answer it then gets for the
    // path is reported as unreadable.
    QTest::newRow("folder sum missing")
        << "/games/E2.sum" << QByteArray() << "/games/E2.sum cannot be read";
}

void TestSigning::chain()
{
    QFETCH(QString, changed);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QHash<QString, QByteArray> files = smallTree();
    if (!changed.isNull()) {
        if (content.isNull())
            files.remove(changed);
        else
            files[changed] = content;
    }
    QStringList asked;
    // The chain asks this function for each sum it needs. The root's sum is handed over already
    // parsed, so the function is not asked for it.
    SumChain chain(SumFile::parse(files.value("/E2.sum")),
                   [&](const QString& path, const SumEntry&) {
                       asked.append(path);
                       return files.value(path);
                   });
    // Goes from the root's sum to that of games and on to that of chess, checking each against its
    // entry in the one above, and stops with an error at the first that fails.
    const SumChain::Expected info = chain.expected("/games/chess/i.nfo");
    QCOMPARE(info.error, error);
    QCOMPARE(bool(info.entry), error.isNull());
    if (info.entry)
        QVERIFY(SumChain::matches(files.value("/games/chess/i.nfo"), *info.entry));
    // Each sum is read once, whatever is asked after.
    chain.expected("/games/chess/chess.pkg");
    // The package file is in no sum of the tree. The chain gives no entry then, so the file counts
    // as unknown and not as accepted.
    const SumChain::Expected unlisted = chain.expected("/games/chess/chess.pkg");
    QVERIFY(!unlisted.entry);
    // removeDuplicates() returns how many paths it took out. Three questions were put to the
    // chain, so 0 means that no sum was fetched twice, in the failing rows either.
    QCOMPARE(asked.removeDuplicates(), 0);
}

// A caller that fetches sums itself: the chain names each one, from the
// root down, with the entry that caps its download.
void TestSigning::chainFedStepByStep()
{
    const QHash<QString, QByteArray> files = smallTree();
    // Without a function to fetch with, the chain relies on addSum(), and until then expected()
    // reports the first sum it still needs.
    SumChain chain(SumFile::parse(files.value("/E2.sum")));
    const QString info = QStringLiteral("/games/chess/i.nfo");
    QCOMPARE(chain.expected(info).error, "/games/E2.sum is not fetched yet");
    for (const char* sumPath : {"/games/E2.sum", "/games/chess/E2.sum"}) {
        // Names the next sum on the way to the file. Its entry is known from the sum above, so the
        // size is there before the download starts.
        const std::optional<SumChain::Step> step = chain.nextSum(info);
        QVERIFY(step);
        QCOMPARE(step->path, sumPath);
        QCOMPARE(step->entry.size, files.value(sumPath).size());
        // A tampered copy is turned away, and the right one still taken.
        QVERIFY(!chain.addSum(step->path, "x" + files.value(sumPath).mid(1)));
        QVERIFY(chain.addSum(step->path, files.value(sumPath)));
    }
    // With both sums in, nothing is left to fetch and the file's entry can be asked for.
    QVERIFY(!chain.nextSum(info));
    QVERIFY(chain.expected(info).entry);
    QVERIFY(!chain.addSum("/E2.sum", files.value("/E2.sum"))); // the root is given, not added
}

QTEST_APPLESS_MAIN(TestSigning)
#include "tst_signing.moc"
