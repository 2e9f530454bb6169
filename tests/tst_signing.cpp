// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLayout.h"
#include "repoFixture.h"
#include "sign/merkleTree.h"
#include "sign/publicKey.h"
#include "sign/secretKey.h"
#include "sign/signature.h"
#include "sign/signedPage.h"
#include "sign/signedTree.h"
#include "sign/sumFile.h"

#include <QCryptographicHash>
#include <QTest>

// The signature and hash list formats: the key files and signatures that
// minisign wrote for the fixtures in data/sign, E2.root's table, and the
// signed pages with their hash trees.
class TestSigning : public QObject {
    Q_OBJECT
private slots:
    // As in any Qt Test class, each _data slot supplies the rows for the slot named like it, and
    // the slots run in the order they are declared.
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
    void merkleProofs();
    void pages_data();
    void pages();
    void tree_data();
    void tree();
    void packageFileFromPage_data();
    void packageFileFromPage();
};

// Reads a file of the sign test data by name, with its bytes unchanged: line ends matter to the
// formats tested here.
static QByteArray fixture(const char* name)
{
    return fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/") + QLatin1String(name));
}

// The id of the key pair in test.pub and test.key, in the text form that keyIdText() gives.
static const QByteArray testKeyId = "7CAD85B75EC0A592";

void TestSigning::publicKeys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QList<QByteArray> lines = fixture("test.pub").split('\n');
    QTest::newRow("minisign's file") << fixture("test.pub") << true;
    // Line ends are treated leniently in a key file, unlike in the hash lists further down, where
    // a CR is refused.
    QTest::newRow("CR LF, no last line end") << lines.at(0) + "\r\n" + lines.at(1) << true;
    QTest::newRow("no comment line") << lines.at(1) + '\n' << false;
    // The asterisk takes the place of the fourth character, so the length is still right and only
    // the alphabet is wrong.
    QTest::newRow("not base64") << lines.at(0) + "\nRWS*" + lines.at(1).mid(4) + '\n' << false;
    // Four base64 characters are three whole bytes, so what is left still decodes and has to be
    // refused for its length: 39 bytes instead of 42.
    QTest::newRow("cut short") << lines.at(0) + '\n' + lines.at(1).chopped(4) + '\n' << false;
    // The first two decoded bytes name the algorithm, "Ed" in a real key. Key id and key stay as
    // they are, so only that name can cause the refusal.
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
    // An error text is there exactly when the key is not valid, in both directions.
    QCOMPARE(key.errorString().isEmpty(), valid);
    // Also holds for the row with CR LF: the key is written in one spelling, whatever spelling it
    // was read from.
    if (valid)
        QCOMPARE(key.toText(), fixture("test.pub"));
}

void TestSigning::secretKeyFromMinisign()
{
    const SecretKey key = SecretKey::parse(fixture("test.key"));
    QVERIFY2(key.isValid(), qPrintable(key.errorString()));
    // test.key has no passphrase, so the key can be used straight after parsing.
    QVERIFY(!key.isLocked());
    // The public half comes out of the secret key file alone and must equal the separate public
    // key file, comment line included.
    QCOMPARE(key.publicKey().toText(), fixture("test.pub"));
    // Written back with the same bytes as minisign wrote.
    QCOMPARE(key.toText(QByteArray()).split('\n').at(1), fixture("test.key").split('\n').at(1));
}

void TestSigning::protectedKeyRoundTrip()
{
    const SecretKey made = SecretKey::generate();
    // Small limits keep the test fast; the file carries them.
    const SecretKey::KdfLimits quick{32768, 16 * 1024 * 1024};
    // The limits are an operation count and a memory size in bytes, here 16777216. They are
    // written into the key file, which is why parse and unlock below need not be told them.
    const QByteArray text = made.toText("correct horse", quick);
    QVERIFY(text.startsWith("untrusted comment: minisign encrypted secret key\n"));
    SecretKey read = SecretKey::parse(text);
    QVERIFY(read.isValid());
    // A protected key is valid and locked at once: the file is well formed, but its content, the
    // public key included, is out of reach until unlock succeeds.
    QVERIFY(read.isLocked());
    QVERIFY(!read.publicKey().isValid());
    // A wrong passphrase must leave the object as it was, still locked and able to take the right
    // one afterwards.
    QVERIFY(!read.unlock("wrong horse"));
    QCOMPARE(read.errorString(), "wrong passphrase");
    QVERIFY(read.unlock("correct horse"));
    QCOMPARE(read.publicKey().toText(), made.publicKey().toText());
    // Ed25519 signatures are deterministic, so equal results for the same message show that the
    // very same secret came back.
    QCOMPARE(read.sign("m"), made.sign("m"));
}

// A key file may name any scrypt limits: beyond minisign's it is refused
// before scrypt could take the machine's memory.
void TestSigning::greedyKeyRefused()
{
    const QByteArray text = SecretKey::generate().toText("p", {32768, 16 * 1024 * 1024});
    QByteArray blob = QByteArray::fromBase64(text.split('\n').at(1));
    // The decoded key starts with three two-byte algorithm names, 32 bytes of salt and the 8-byte
    // operation limit, so the memory limit begins at byte 46.
    const int memoryAt = 6 + 32 + 8;
    // The limit is little-endian, so its last byte, number 53, is the highest. With 0x7f there, 16
    // MiB turns into about 9.15e18 bytes.
    blob[memoryAt + 7] = char(0x7f);
    // The refusal already comes from parse, before any passphrase is given, so scrypt does not get
    // to run.
    const SecretKey key = SecretKey::parse(text.split('\n').at(0) + '\n' + blob.toBase64() + '\n');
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
    const QList<QByteArray> lines = sig.split('\n');
    const auto flipped = [&lines](int line, int byte) {
        QByteArray raw = QByteArray::fromBase64(lines.at(line));
        raw[byte] = char(raw.at(byte) ^ 1);
        QList<QByteArray> changed = lines;
        changed[line] = raw.toBase64();
        return changed.join('\n');
    };
    QTest::newRow("prehashed") << sig << hello << pub << true;
    // In the older form the signature is over the message itself, in the newer one over its hash;
    // verify has to tell them apart.
    QTest::newRow("legacy, over the message")
        << fixture("hello.txt.legacy.minisig") << hello << pub << true;
    QTest::newRow("message changed") << sig << QByteArray("hellO\n") << pub << false;
    // The message's signature still fits here. Only the global signature covers the trusted
    // comment, so this row fails if that one is not checked.
    QTest::newRow("trusted comment changed")
        << QByteArray(sig).replace("bundor test", "bundor tesT") << hello << pub << false;
    // The decoded line holds 2 bytes of algorithm, 8 of key id and 64 of signature, so byte 20 is
    // the eleventh byte of the signature itself.
    QTest::newRow("signature changed") << flipped(1, 20) << hello << pub << false;
    QTest::newRow("global signature changed") << flipped(3, 0) << hello << pub << false;
    // Byte 2 is the first of the key id. Neither signature covers the id, so only comparing it
    // with the public key's id can refuse this.
    QTest::newRow("key id changed") << flipped(1, 2) << hello << pub << false;
    QTest::newRow("another key") << sig << hello << SecretKey::generate().publicKey().toText()
                                 << false;
    // Keeps the comment and the signature line only. The signature fits the message, yet a file
    // without its trusted part must not verify.
    QTest::newRow("no trusted comment") << lines.mid(0, 2).join('\n') << hello << pub << false;
}

void TestSigning::signatures()
{
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, publicKey);
    QFETCH(bool, verified);
    // The parse result is not checked by itself: a text that does not parse has to end in a verify
    // that returns false.
    const Signature sig = Signature::parse(signature);
    QCOMPARE(sig.verify(PublicKey::parse(publicKey), message), verified);
}

void TestSigning::signedHere()
{
    const SecretKey key = SecretKey::parse(fixture("test.key"));
    // The signature goes through its text form before it is verified, so writing and reading are
    // both tested, with tabs in the trusted comment.
    const Signature made = Signature::create(key, "message", "timestamp:1\tfile:E2.root\thashed");
    const Signature read = Signature::parse(made.toText());
    QCOMPARE(read.keyIdText(), testKeyId);
    QCOMPARE(read.trustedComment(), "timestamp:1\tfile:E2.root\thashed");
    QVERIFY(read.verify(key.publicKey(), "message"));
    QVERIFY(!read.verify(key.publicKey(), "massage"));
    // The trusted comment takes one line of the file, so a line end inside it would move the lines
    // after it; create gives an invalid signature instead.
    QVERIFY(!Signature::create(key, "m", "two\nlines").isValid());
}

// Uses Qt's SHA-256 and gives 64 lower-case hex digits, the spelling the hash table asks for.
static QByteArray hashOf(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Any well-formed hash will do for the rows that only test how a line is spelled.
static const QByteArray h = hashOf("x");
// A proof step's sibling as a page spells it; its last character ends in zero bits.
static const QByteArray sibling = QByteArray(31, '\7').append('\0').toBase64(
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

void TestSigning::sums_data()
{
    QTest::addColumn<QByteArray>("text");
    // A null error marks a row that must be accepted; names is compared only for those.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");
    const QByteArray header = "repository=demo\nserial=1797755465\nexpires=2027-03-20T08:31:05Z\n";
    const QString bad = QStringLiteral("line %1 is neither a header line nor an entry");
    QTest::newRow("root") << header + "mirror=ftp://m.example/\n" + h + " 1 E2.list\n" + h +
                                 " 20 games/E2.sum\n"
                          << QString() << QStringList{"E2.list", "games/E2.sum"};
    // The name is all that follows the size and one blank, so it may hold blanks. An equals sign
    // in it does not make the line a header line.
    QTest::newRow("names with blanks and '='") << h + " 0 my game.pkg\n" + h + " 12 a=b\n"
                                               << QString() << QStringList{"my game.pkg", "a=b"};
    QTest::newRow("unknown header key ignored") << header + "colour=blue\n" + h + " 1 E2.list\n"
                                                << QString() << QStringList{"E2.list"};
    // No text at all is a valid list with neither header nor entries. The header is optional as a
    // whole.
    QTest::newRow("empty") << QByteArray() << QString() << QStringList();
    QTest::newRow("no last line end") << h + " 1 a"
                                      << "the last line has no line end" << QStringList();
    // One spelling for each content is the rule from here on: a CR, upper-case digits, a leading
    // zero or a second blank could all be read, but each is refused.
    QTest::newRow("CR LF") << h + " 1 a\r\n" << bad.arg(1) << QStringList();
    QTest::newRow("upper-case hex") << h.toUpper() + " 1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("short hash") << h.chopped(1) + " 1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("size with a leading zero") << h + " 01 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("negative size") << h + " -1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("two blanks") << h + "  1 a\n" << bad.arg(1) << QStringList();
    QTest::newRow("duplicate name") << h + " 1 a\n" + h + " 1 a\n" << bad.arg(2) << QStringList();
    // Names are paths relative to the list: no empty, "." or ".." part, no slash at either end and
    // no control character.
    for (const char* name : {"../a", "a/../b", "./a", "a//b", "/a", "a/", "a\tb"})
        QTest::addRow("name %s", name) << h + " 1 " + name + "\n" << bad.arg(1) << QStringList();
    QTest::newRow("a key that is no word") << QByteArray("a b=c\n") << bad.arg(1) << QStringList();
    // Header lines must all come before the first entry.
    QTest::newRow("header after an entry") << h + " 1 a\nserial=2\n" << bad.arg(2) << QStringList();
    // The lowest serial accepted is above zero.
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
    // The counterpart to the refused mirrors: an IPv6 host, ports, a tilde and a percent escape
    // must still pass.
    QTest::newRow("plain mirrors")
        << header + "mirror=http://[::1]:8080/a~b/%41/\nmirror=https://m-1.example:80/\n"
        << QString() << QStringList();
    // A mirror's URL reaches the fetch command: plain text only.
    for (const char* mirror :
         {"http://m.example/$(touch${IFS}x)/", "http://m$(x).example/", "http://u:p@m.example/",
          "ftp://m.example:2l/", "http://m.example/a'b/", "http://[::1;x]/"})
        QTest::addRow("mirror %s", mirror) << header + "mirror=" + mirror + "\n"
                                           << bad.arg(4) << QStringList();
    const QByteArray pubLine = fixture("test.pub").split('\n').at(1);
    // The key is given by its base64 line alone, without the comment line, and the same key may be
    // named twice.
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
    // One header line makes all three of these required. That shows only when the lines have been
    // read, so the error names no line.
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
    // Null, not merely empty, is what separates accepted rows from refused ones. After a refusal
    // the entries are not looked at.
    if (!error.isNull())
        return;
    QStringList read;
    for (const SumEntry& entry : sum.entries())
        read.append(entry.name);
    QCOMPARE(read, names);
    // header() holds a value only if the text has header lines. This check works because all
    // accepted rows with a header begin with repository.
    QCOMPARE(bool(sum.header()), text.startsWith("repository="));
}

void TestSigning::sumRoundTrip()
{
    SumFile sum;
    // Added out of order on purpose: the text below must have them sorted by name, so that equal
    // contents give equal bytes.
    sum.addEntry({hashOf("b"), 1, QStringLiteral("b")});
    sum.addEntry({hashOf("a"), 1, QStringLiteral("a")});
    sum.addEntry({hashOf("c"), 1, QStringLiteral("a")}); // replaces the first "a"
    // Has no milliseconds and is in UTC, so the one permitted spelling of a time can carry it
    // without loss.
    const QDateTime expires(QDate(2027, 3, 20), QTime(8, 31, 5), Qt::UTC);
    const PublicKey next = PublicKey::parse(fixture("test.pub"));
    sum.setHeader(
        {QStringLiteral("demo"), 42, expires, {QStringLiteral("http://m.example/")}, {next}});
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
    // "c" was only the content hashed for the second "a"; it must not turn up as a name.
    QVERIFY(!read.entry("c"));
}

void TestSigning::places_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    // A null leaf marks a path that has no signed page. An empty folder is different: it is the
    // server's root.
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QString>("signedFile");
    QTest::newRow("root listing") << "/E2.list"
                                  << ""
                                  << "E2.list"
                                  << "E2.signed";
    QTest::newRow("doubled slashes") << "//games//E2.list"
                                     << "games"
                                     << "E2.list"
                                     << "games/E2.signed";
    // A package's page is a leaf of the folder above it, under the package's directory name. Its
    // signed file still lies inside the package's own directory.
    QTest::newRow("package page") << "games/chess/i.nfo"
                                  << "games"
                                  << "chess"
                                  << "games/chess/i.signed";
    QTest::newRow("package at the root") << "/hello/i.nfo"
                                         << ""
                                         << "hello"
                                         << "hello/i.signed";
    QTest::newRow("package file") << "/games/chess/chess.pkg" << QString() << QString()
                                  << QString();
    // Without a directory around it there is no package name to serve as leaf.
    QTest::newRow("i.nfo at the root") << "/i.nfo" << QString() << QString() << QString();
    QTest::newRow("dot dot") << "/games/../E2.list" << QString() << QString() << QString();
    QTest::newRow("a directory") << "/games/" << QString() << QString() << QString();
}

void TestSigning::places()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, leaf);
    QFETCH(QString, signedFile);
    const auto place = ServerLayout::pagePlace(path);
    // Tells null from empty, so the rows must use QString() and not "" for a path without a place.
    QCOMPARE(bool(place), !leaf.isNull());
    if (place) {
        QCOMPARE(place->folder, folder);
        QCOMPARE(place->leaf, leaf);
        QCOMPARE(place->signedFile, signedFile);
    }
}

// Every leaf of trees of many sizes folds to the root, under its own name only.
void TestSigning::merkleProofs()
{
    // The sizes from 1 to 9 take in the powers of two and the uneven trees between and just past
    // them.
    for (int count = 1; count <= 9; ++count) {
        QList<MerkleTree::Leaf> leaves;
        for (int i = 0; i < count; ++i)
            leaves.append({QString::number(i), hashOf(QByteArray::number(i))});
        const MerkleTree tree(leaves);
        for (const MerkleTree::Leaf& leaf : std::as_const(leaves)) {
            const std::optional<MerkleTree::Proof> proof = tree.proof(leaf.name);
            QVERIFY(proof);
            // Nine leaves need at most four levels, since 2 to the power 3 is 8 and 2 to the power
            // 4 is 16. A longer proof would mean a badly balanced tree.
            QVERIFY(proof->size() <= 4);
            const auto read = MerkleTree::parseProof(MerkleTree::proofText(*proof));
            QVERIFY(read);
            QCOMPARE(MerkleTree::fold(leaf, *read), tree.root());
            // The content is the same and only the name differs. The fold must miss the root,
            // because the name is part of what a leaf hashes.
            QVERIFY(MerkleTree::fold({leaf.name + "x", leaf.contentSha}, *read) != tree.root());
        }
        QVERIFY(!tree.proof(QStringLiteral("none")));
    }
    // A step is one letter and the 32-byte sibling hash in 43 base64url characters, 44 in all. The
    // texts refused below break the letter, the length, the alphabet or the number of steps.
    const QByteArray step = "l" + sibling;
    for (const QByteArray& text : {QByteArray("x"), step.chopped(1), "x" + sibling,
                                   "l+" + sibling.mid(1), step.chopped(1) + "B", step.repeated(25)})
        QVERIFY2(!MerkleTree::parseProof(text), text.constData());
}

void TestSigning::pages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("body");
    // The one valid first line for the rows below; each of them then varies what follows it.
    const QByteArray proof = "proof=l" + sibling + "\n";
    QTest::newRow("listing") << proof + "\n/games\nchess\n"
                             << QString() << QByteArray("/games\nchess\n");
    // The parts in order: proof line, entries, an empty line, then the plain file. Entries here
    // spell their hash in base64url, 43 characters instead of 64 hex digits.
    QTest::newRow("with entries") << proof + sibling + " 3 chess.pkg\n\nE2=chess.pkg\n"
                                  << QString() << QByteArray("E2=chess.pkg\n");
    QTest::newRow("without proof")
        << QByteArray("\n/games\n") << QString() << QByteArray("/games\n");
    // The empty line alone is a complete page: no proof, no entries, an empty file.
    QTest::newRow("empty body") << QByteArray("\n") << QString() << QByteArray();
    // No proof is no line: one spelling only.
    QTest::newRow("empty proof") << QByteArray("proof=\n\nx\n") << "the first line is no proof"
                                 << QByteArray();
    QTest::newRow("bad proof") << "proof=q" + sibling + "\n\n"
                               << "the first line is no proof" << QByteArray();
    // Without the empty line nothing tells where the entries end and the file begins, so the page
    // is refused.
    QTest::newRow("no empty line") << proof + sibling + " 3 chess.pkg\n"
                                   << "no empty line before the file" << QByteArray();
    // Header lines belong to the root's table. In a page they are refused even when each is well
    // formed.
    QTest::newRow("a header")
        << proof + "repository=demo\nserial=2\nexpires=2027-03-20T08:31:05Z\n\nx\n"
        << "the entries: a line is no entry" << QByteArray();
    QTest::newRow("a bad entry") << proof + "junk\n\nx\n"
                                 << "the entries: a line is no entry" << QByteArray();
    QTest::newRow("a hex entry") << proof + h + " 3 chess.pkg\n\nx\n"
                                 << "the entries: a line is no entry" << QByteArray();
    QTest::newRow("a hash alone") << proof + sibling + "\n\nx\n"
                                  << "the entries: a line is no entry" << QByteArray();
    // "screens" sorts before "sss.pkg", so only the order is wrong. A fixed order leaves one
    // spelling for the same entries.
    QTest::newRow("entries out of order")
        << proof + sibling + " 3 sss.pkg\n" + sibling + " 3 screens\n\nx\n"
        << "the entries: not sorted by name" << QByteArray();
    QTest::newRow("a bad name") << sibling + " 3 ../x\n\nx\n"
                                << "the entries: line 1 is neither a header line nor an entry"
                                << QByteArray();
}

void TestSigning::pages()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QFETCH(QByteArray, body);
    const SignedPage page = SignedPage::parse(text);
    QCOMPARE(page.errorString(), error);
    if (error.isNull()) {
        QCOMPARE(page.body(), body);
        // The hash covers the entries and the file but not the proof, which leads from this very
        // hash up to the root.
        QCOMPARE(page.contentSha(), SignedPage::contentSha(page.entries(), body));
        // Writing the parsed parts must give back the same bytes, which holds only because each
        // page has a single permitted spelling.
        QCOMPARE(SignedPage::toText(page.proof(), page.entries(), body), text);
    }
}

// A folder "games" with its listing and two packages, as sign writes them:
// listed in the root page by page, or under a node with a proof each. Chess
// has two screenshots under one node.
struct SmallTree {
    // Stands in the place of the root's hash table, the only thing the tree starts from.
    SumFile table;
    QHash<QString, QByteArray> pages; // by the plain file's path
};

// Builds the same folder in both forms. When listed, the table has an entry for each page and the
// pages carry no proof; otherwise the table has one entry for the whole folder and each page
// proves itself to it.
static SmallTree smallTree(bool listed)
{
    const QByteArray listing = "chess\ngo\n";
    const QList<QByteArray> shots = {"png0", "png1"};
    // A screenshot is a page without entries whose body is the image, and its leaf name is the
    // file name.
    const MerkleTree screens({{QStringLiteral("0.png"), SignedPage::contentSha({}, shots.at(0))},
                              {QStringLiteral("1.png"), SignedPage::contentSha({}, shots.at(1))}});
    SumFile chessFiles;
    chessFiles.addEntry({hashOf("pkg"), 3, QStringLiteral("chess.pkg")});
    // This entry is a node and no file: its hash is the root of the screenshot tree and its size
    // the number of screenshots.
    chessFiles.addEntry({screens.root().toHex(), 2, QStringLiteral("screens")});
    const QByteArray chessInfo = "E2=chess.pkg\nscreens=2\n";
    const QByteArray goInfo = "E2=go.pkg\n";
    // Each tuple holds the plain file's path, its leaf name in the folder's tree, its entries and
    // its body.
    const QList<std::tuple<QString, QString, SumFile, QByteArray>> pages = {
        {"games/E2.list", "E2.list", {}, listing},
        {"games/chess/i.nfo", "chess", chessFiles, chessInfo},
        {"games/go/i.nfo", "go", {}, goInfo}};
    QList<MerkleTree::Leaf> leaves;
    for (const auto& [plain, leaf, entries, body] : pages)
        leaves.append({leaf, SignedPage::contentSha(entries, body)});
    const MerkleTree tree(leaves);
    SmallTree small;
    // The folder's one entry goes under the name of the listing's signed file and holds the tree's
    // root and size.
    if (!listed)
        small.table.addEntry({tree.root().toHex(), tree.size(), QStringLiteral("games/E2.signed")});
    for (const auto& [plain, leaf, entries, body] : pages) {
        // The page without its proof. The listed form hashes these bytes directly and files them
        // under the plain path.
        const QByteArray content = SignedPage::content(entries, body);
        if (listed)
            small.table.addEntry({hashOf(content), content.size(), plain});
        small.pages[plain] =
            SignedPage::toText(listed ? MerkleTree::Proof() : *tree.proof(leaf), entries, body);
    }
    small.table.addEntry({hashOf("index"), 5, QStringLiteral("E2.idx")});
    // The screenshots have their proofs in both forms, because they lead to the node in the
    // package's page and not to the root's table.
    for (int i = 0; i < 2; ++i)
        small.pages[QStringLiteral("games/chess/screens/%1.png").arg(i)] =
            SignedPage::toText(*screens.proof(QStringLiteral("%1.png").arg(i)), {}, shots.at(i));
    return small;
}

void TestSigning::tree_data()
{
    QTest::addColumn<bool>("listed"); // the pages' hashes in the root, or a node
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("from"); // whose page is sent
    QTest::addColumn<int>("flipped");  // the byte changed, -1 none
    QTest::addColumn<QString>("error");
    for (const bool listed : {true, false}) {
        // The error says what the page was compared with: the root itself or the folder's node.
        const QString mismatch = listed ? QStringLiteral("%1 does not match the root")
                                        : QStringLiteral("%1 does not match its folder's node");
        const char* const kind = listed ? "listed: " : "node: ";
        // Puts the form before the row's name so that both passes of the loop give distinct names,
        // and returns the row so that values can be streamed into it.
        const auto row = [kind](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(kind + QString::fromLatin1(name)));
        };
        row("listing") << listed << "/games/E2.list"
                       << "games/E2.list" << -1 << QString();
        row("package page") << listed << "games/chess/i.nfo"
                            << "games/chess/i.nfo" << -1 << QString();
        // Counted from the end: the last byte is the line end, so -2 is the last letter of the
        // listing.
        row("listing changed") << listed << "games/E2.list"
                               << "games/E2.list" << -2 << mismatch.arg("games/E2.signed");
        // A listed page starts with its empty line, so byte 1 is the first letter of the listing.
        // With a proof, byte 20 lies inside the proof line.
        row("start changed") << listed << "games/E2.list"
                             << "games/E2.list" << (listed ? 1 : 20)
                             << mismatch.arg("games/E2.signed");
        // Without a proof the first entry's hash starts at byte 0. With one, "proof=", two steps
        // of 44 characters and a line end take 95 bytes, so byte 110 falls in that same hash.
        row("entry changed") << listed << "games/chess/i.nfo"
                             << "games/chess/i.nfo" << (listed ? 1 : 110)
                             << mismatch.arg("games/chess/i.signed");
        // Another package's sound page sent for this one.
        row("page swapped") << listed << "games/go/i.nfo"
                            << "games/chess/i.nfo" << -1 << mismatch.arg("games/go/i.signed");
        // Nothing in the root speaks for the folder tools, so even a sound page must be refused.
        row("folder without node")
            << listed << "tools/E2.list"
            << "games/E2.list" << -1 << "the root has no node for tools/E2.list";
        row("screenshot") << listed << "games/chess/screens/1.png"
                          << "games/chess/screens/1.png" << -1 << QString();
        row("screenshot changed")
            << listed << "games/chess/screens/1.png"
            << "games/chess/screens/1.png" << -2
            << "games/chess/screens/1.png.signed does not match its package's page";
        // The page sent is genuine and proves itself as 1.png. Asked for as 0.png it must fail,
        // since the leaf name is part of the hash.
        row("screenshot swapped")
            << listed << "games/chess/screens/0.png"
            << "games/chess/screens/1.png" << -1
            << "games/chess/screens/0.png.signed does not match its package's page";
        // The page of go has no entry for screenshots, and chess being opened must not help
        // another package.
        row("screenshot of a package without")
            << listed << "games/go/screens/0.png"
            << "games/chess/screens/0.png" << -1 << "games/go/screens/0.png has no signed page";
    }
    // A page with a proof where the root holds its hash is another spelling.
    QTest::newRow("proof where listed")
        << true << "games/E2.list"
        << "node: games/E2.list" << -1 << "games/E2.signed does not match the root";
}

void TestSigning::tree()
{
    QFETCH(bool, listed);
    QFETCH(QString, path);
    QFETCH(QString, from);
    QFETCH(int, flipped);
    QFETCH(QString, error);
    const SmallTree small = smallTree(listed);
    SignedTree tree(small.table);
    // The prefix "node: " is six characters long. It asks for the page from the other form of the
    // tree while the table stays that of the row's own form.
    QByteArray data = from.startsWith("node: ") ? smallTree(false).pages.value(from.mid(6))
                                                : small.pages.value(from);
    if (flipped != -1) {
        // A negative position counts from the end: -2 in 10 bytes is byte 8.
        const qsizetype at = flipped >= 0 ? flipped : data.size() + flipped;
        QVERIFY(at < data.size());
        data[at] = data.at(at) == '0' ? '1' : '0'; // a digit stays one
    }
    const bool screenshot = path.contains("screens");
    // A screenshot proves itself to its package's page, opened before.
    if (screenshot)
        QVERIFY(
            tree.open("games/chess/i.nfo", small.pages.value("games/chess/i.nfo")).error.isNull());
    else
        QCOMPARE(tree.signedFile("games/chess/screens/0.png"), std::nullopt);
    const SignedTree::Opened opened = tree.open(path, data);
    QCOMPARE(opened.error, error);
    if (error.isNull())
        QCOMPARE(opened.body, SignedPage::parse(data).body());
    // In the node form a page's hash is known only once it has been opened and accepted. A refused
    // page must leave no hash behind, and a screenshot does not get one there at all.
    if (error.isNull() && !screenshot)
        QCOMPARE(tree.pageHash(path),
                 QString::fromLatin1(SignedPage::parse(data).contentSha().toHex()));
    else if (!listed)
        QVERIFY(tree.pageHash(path).isEmpty());
    // A listed page's hash is known before the page is fetched.
    QCOMPARE(SignedTree(small.table).pageHash("games/go/i.nfo").isEmpty(), !listed);
    // A package's files are known from its page alone; its screenshots come signed.
    QCOMPARE(bool(tree.expected("games/chess/chess.pkg").entry),
             error.isNull() ? path.contains("chess") : screenshot);
    // Screenshots and their node are never offered as plain files with an expected hash, even when
    // the package's page is open.
    QVERIFY(!tree.expected("games/chess/screens/0.png").entry);
    QVERIFY(!tree.expected("games/chess/screens").entry);
    // An ordinary file of the root's table, found with a leading slash as well.
    QCOMPARE(tree.expected("/E2.idx").entry->size, 5);
    QVERIFY(!tree.expected("games/E2.list").entry); // a page's hash is no file's
    QVERIFY(!tree.expected("E2.signed").entry);
}

void TestSigning::packageFileFromPage_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("entryFile"); // what the page's own entry hashes; null: none
    QTest::addColumn<int>("entrySize");
    // The path whose expected entry is asked for, which need not be the package's own file.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size"); // the expected size, -1 none
    QTest::addColumn<QString>("error");
    // Both lines are true for a package file with the content "pkg": its hash and its 3 bytes.
    const QByteArray own = "E2=chess.pkg\nsha256=" + hashOf("pkg") + "\nbytes=3\n";
    const QString mismatch =
        QStringLiteral("games/chess/i.signed: its entry for chess.pkg is not what its i.nfo says");
    QTest::newRow("own lines, no entry")
        << own << QByteArray() << 0 << "games/chess/chess.pkg" << 3 << QString();
    QTest::newRow("own lines and the same entry")
        << own << QByteArray("pkg") << 3 << "games/chess/chess.pkg" << 3 << QString();
    // The same size with another hash; the next row has the same hash with another size. Each
    // difference alone is enough to refuse the page.
    QTest::newRow("entry of another file")
        << own << QByteArray("pkx") << 3 << "games/chess/chess.pkg" << -1 << mismatch;
    QTest::newRow("entry of another size")
        << own << QByteArray("pkg") << 4 << "games/chess/chess.pkg" << -1 << mismatch;
    // A hash without a size gives no expectation, but the page itself still opens without error.
    QTest::newRow("no bytes line")
        << QByteArray("E2=chess.pkg\nsha256=" + hashOf("pkg") + "\n") << QByteArray() << 0
        << "games/chess/chess.pkg" << -1 << QString();
    // The sha256 line disagrees with the entry here. Without a bytes line it does not count, so
    // there is no conflict and the entry alone decides.
    QTest::newRow("no bytes line, an entry")
        << QByteArray("E2=chess.pkg\nsha256=" + hashOf("pkx") + "\n") << QByteArray("pkg") << 3
        << "games/chess/chess.pkg" << 3 << QString();
    QTest::newRow("no hash line") << QByteArray("E2=chess.pkg\nbytes=3\n") << QByteArray() << 0
                                  << "games/chess/chess.pkg" << -1 << QString();
    // The i.nfo is read more leniently than a hash table: upper-case digits and CR LF are
    // accepted, and the result is in lower case.
    QTest::newRow("upper-case hash, CRLF")
        << QByteArray("E2=chess.pkg\r\nsha256=" + hashOf("pkg").toUpper() + "\r\nbytes=3\r\n")
        << QByteArray() << 0 << "games/chess/chess.pkg" << 3 << QString();
    QTest::newRow("file below the package")
        << QByteArray("E2=files/chess.pkg\nsha256=" + hashOf("pkg") + "\nbytes=3\n") << QByteArray()
        << 0 << "games/chess/files/chess.pkg" << 3 << QString();
    // A package's page can speak only for files below its own directory. The line is passed over
    // without an error, and go.pkg gets no expectation.
    QTest::newRow("file outside the package")
        << QByteArray("E2=../go/go.pkg\nsha256=" + hashOf("pkg") + "\nbytes=3\n") << QByteArray()
        << 0 << "games/go/go.pkg" << -1 << QString();
}

// A page whose i.nfo gives its package file's hash and size needs no entry
// for it; one whose entry says otherwise is refused.
void TestSigning::packageFileFromPage()
{
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, entryFile);
    QFETCH(int, entrySize);
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QString, error);
    SumFile entries;
    // Null and not empty means no entry. The size is taken from its own column, so a row can state
    // one that does not fit the content.
    if (!entryFile.isNull())
        entries.addEntry({hashOf(entryFile), entrySize, QStringLiteral("chess.pkg")});
    const QByteArray content = SignedPage::content(entries, info);
    SumFile table;
    // The page is listed directly in the table, so it is written below with an empty proof.
    table.addEntry({hashOf(content), content.size(), QStringLiteral("games/chess/i.nfo")});
    SignedTree tree(table);
    QCOMPARE(tree.open("games/chess/i.nfo", SignedPage::toText({}, entries, info)).error, error);
    const std::optional<SumEntry> expected = tree.expected(path).entry;
    // Sizes are never negative, so -1 can stand for no expectation.
    QCOMPARE(expected ? int(expected->size) : -1, size);
    // In each row that expects an entry the hash is that of "pkg", whichever of the two sources it
    // came from.
    if (expected)
        QCOMPARE(expected->sha256, hashOf("pkg"));
}

// Runs the tests without creating an application object; nothing here needs an event loop or a
// window.
QTEST_APPLESS_MAIN(TestSigning)
#include "tst_signing.moc"
