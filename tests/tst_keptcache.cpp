// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/emptyDirectory.h"
#include "engine/keptCache.h"
#include "repoFixture.h"
#include "sign/merkleTree.h"
#include "sign/signedPage.h"
#include "sign/signedRoot.h"
#include "sign/signedTree.h"
#include "sign/sumFile.h"
#include "testFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A signed server's files kept for its next visit: what the new root proves
// comes back, nothing else.
class TestKeptCache : public QObject {
    Q_OBJECT
private slots:
    void restoredWhatTheRootProves_data();
    void restoredWhatTheRootProves();
    void unsignedCacheIsNotKept();
};

static const QString server = QStringLiteral("http://signed.example/");

static QByteArray hashOf(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// games under a node (its listing, chess with a screenshot and a package
// file, go); tools small enough for its pages to be listed one by one; a
// packed index only. The cache's files by their paths there, signed pages
// beside them.
struct Tree {
    SumFile table;
    QHash<QString, QByteArray> files;
};

static Tree tree(const QByteArray& goPage, const QByteArray& zipPage, const QByteArray& packed)
{
    Tree t;
    t.table.setHeader({QStringLiteral("demo"), 1, QDateTime::currentDateTimeUtc().addDays(1), {}});
    const QByteArray shot = "png 0", package = "pkg";
    const MerkleTree screens({{QStringLiteral("0.png"), SignedPage::contentSha({}, shot)}});
    SumFile chessFiles;
    chessFiles.addEntry({screens.root().toHex(), 1, QStringLiteral("screens")});
    const QByteArray chessInfo =
        "E2=chess.pkg\nsha256=" + hashOf(package) + "\nbytes=3\nscreens=1\n";
    const QList<std::tuple<QString, QString, SumFile, QByteArray>> games = {
        {"games/list", "E2.list", {}, "chess\ngo\n"},
        {"games/chess/i.nfo", "chess", chessFiles, chessInfo},
        {"games/go/i.nfo", "go", {}, goPage}};
    QList<MerkleTree::Leaf> leaves;
    for (const auto& [file, leaf, entries, body] : games)
        leaves.append({leaf, SignedPage::contentSha(entries, body)});
    const MerkleTree node(leaves);
    t.table.addEntry({node.root().toHex(), node.size(), QStringLiteral("games/E2.signed")});
    for (const auto& [file, leaf, entries, body] : games) {
        t.files[file] = body;
        t.files[file + ".signed"] = SignedPage::toText(*node.proof(leaf), entries, body);
    }
    t.files["games/chess/screens/0.png"] = shot;
    t.files["games/chess/screens/0.png.signed"] =
        SignedPage::toText(*screens.proof("0.png"), {}, shot);
    t.files["games/chess/chess.pkg"] = package;
    const QList<std::pair<QString, QByteArray>> tools = {{"tools/list", "zip\n"},
                                                         {"tools/zip/i.nfo", zipPage}};
    for (const auto& [file, body] : tools) {
        const QByteArray content = SignedPage::content({}, body);
        t.table.addEntry({hashOf(content), content.size(),
                          file.endsWith("list") ? QStringLiteral("tools/E2.list") : file});
        t.files[file] = body;
        t.files[file + ".signed"] = SignedPage::toText({}, {}, body);
    }
    t.table.addEntry({hashOf(packed), packed.size(), QStringLiteral("E2.idx.gz")});
    t.files["E2.idx"] = "unpacked " + packed;
    t.files["E2.root"] =
        "sig\nsig\nsig\nsig\n" + SignedRoot::signedPart(t.table.toText(), "/games\n");
    t.files["list"] = "/games\n";
    return t;
}

void TestKeptCache::restoredWhatTheRootProves_data()
{
    QTest::addColumn<QByteArray>("goPage");
    QTest::addColumn<QByteArray>("zipPage");
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QStringList>("gone"); // of the cache's files, those not restored
    const QStringList games = {"games/list", "games/chess/i.nfo", "games/go/i.nfo"};
    const QStringList chessFiles = {"games/chess/screens/0.png", "games/chess/chess.pkg"};
    QTest::newRow("nothing changed")
        << QByteArray("go\n") << QByteArray("zip\n") << QByteArray("gz") << QStringList();
    // The node changed: none of its pages' proofs holds, nor do the files
    // their pages gave until a page is opened again.
    QTest::newRow("a page under the node changed")
        << QByteArray("go 2\n") << QByteArray("zip\n") << QByteArray("gz") << games + chessFiles;
    QTest::newRow("a listed page changed") << QByteArray("go\n") << QByteArray("zip 2\n")
                                           << QByteArray("gz") << QStringList{"tools/zip/i.nfo"};
    // The unpacked index goes with the packed one it came from.
    QTest::newRow("the packed index changed")
        << QByteArray("go\n") << QByteArray("zip\n") << QByteArray("gz 2") << QStringList{"E2.idx"};
}

void TestKeptCache::restoredWhatTheRootProves()
{
    QFETCH(QByteArray, goPage);
    QFETCH(QByteArray, zipPage);
    QFETCH(QByteArray, packed);
    QFETCH(QStringList, gone);
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    const Tree before = tree("go\n", "zip\n", "gz");
    for (auto it = before.files.cbegin(); it != before.files.cend(); ++it)
        QVERIFY(writeFile(cache + it.key(), it.value()));
    // Kept, but not as its signed page says: never shown again.
    QVERIFY(writeFile(cache + "tools/list", "planted\n"));
    // No signed page proves it.
    QVERIFY(writeFile(cache + "games/arcade/list", "snake\n"));
    const KeptCache kept(cache);
    kept.markSigned(server);
    kept.keep();
    QVERIFY(!QFile::exists(cache + "games/list"));
    emptyDirectory(cache, KeptCache::keptName());
    QVERIFY(writeFile(cache + "games/go/i.nfo", "fetched already\n"));

    const Tree after = tree(goPage, zipPage, packed);
    SignedTree signedTree(after.table);
    kept.restore(server, signedTree);
    gone += QStringList{"tools/list", "games/arcade/list", "E2.root", "list"};
    for (const QString& file : before.files.keys() + QStringList{"games/arcade/list"}) {
        if (file.endsWith(".signed") || file == "games/go/i.nfo")
            continue;
        QCOMPARE(QFile::exists(cache + file), !gone.contains(file));
        if (!gone.contains(file))
            QCOMPARE(fileContent(cache + file), before.files.value(file));
    }
    QCOMPARE(fileContent(cache + "games/go/i.nfo"), "fetched already\n");
    // A restored page under a node is opened: its hash is known.
    QCOMPARE(signedTree.pageHash("games/chess/i.nfo").isEmpty(),
             gone.contains("games/chess/i.nfo"));
    // Its page opened again, the unchanged screenshot and package file come
    // back unfetched.
    QVERIFY(signedTree.open("games/chess/i.nfo", after.files.value("games/chess/i.nfo.signed"))
                .error.isNull());
    for (const QString file : {"games/chess/screens/0.png", "games/chess/chess.pkg"}) {
        QCOMPARE(kept.take(server, QLatin1Char('/') + file, signedTree), gone.contains(file));
        QCOMPARE(fileContent(cache + file), before.files.value(file));
    }
    QVERIFY(!kept.take(server, "games/arcade/list", signedTree));
}

void TestKeptCache::unsignedCacheIsNotKept()
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache/");
    QVERIFY(writeFile(cache + "games/list", "chess\n"));
    KeptCache(cache).keep();
    QVERIFY(QFile::exists(cache + "games/list")); // left for the caller to empty
    QVERIFY(!QDir(cache + KeptCache::keptName()).exists());
}

QTEST_APPLESS_MAIN(TestKeptCache)
#include "tst_keptcache.moc"
