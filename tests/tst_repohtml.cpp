// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverLine.h"
#include "repo/hashWriter.h"
#include "repo/repoChecker.h"
#include "repo/repoIndexer.h"
#include "repo/repoRefresher.h"
#include "repo/repoSigner.h"
#include "repo/siteWriter.h"
#include "repoFixture.h"
#include "sign/secretKey.h"
#include "testFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// bundor-repo html: what it writes, and where it writes nothing. What the
// pages show is read back by a browser in tests/e2e/test_site.py.
class TestRepoHtml : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void signedTreeGivesItsKey();
};

// What outcomes does to the sound tree before html runs. The table carries it as an int, because a
// column needs a type that Qt's meta-type system knows.
enum class Change { None, PackageFile, OwnPage, NoListing };

// The fixture tree, indexed, its pages' sha256 and bytes lines written.
static QString hashedTree(const QTemporaryDir& dir)
{
    // Works on a copy, since both steps write into the tree. A null string reports a failure of
    // any step, and the callers test for it.
    const QString root = dir.filePath("tree");
    if (!copyTree(QStringLiteral(BUNDOR_TEST_DATA "/repo-tree"), root) ||
        !RepoIndexer::index(root, false).isClean() || !HashWriter::addHashes(root).isClean())
        return QString();
    return root;
}

// Status 0 means that the pages were written, 1 that something in the tree prevents it, and 2 that
// the URL given cannot be used.
void TestRepoHtml::outcomes_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // ROOT the tree, standard output then error
    QTest::newRow("sound") << int(Change::None) << "http://x.example/repo/" << 0
                           << QStringList{"wrote ROOT/index.html and 8 more pages"};
    QTest::newRow("a package file changed since add-hashes")
        << int(Change::PackageFile) << QString() << 1
        << QStringList{"ROOT/hello/i.nfo: its sha256 or bytes is not its package file's "
                       "(add-hashes writes them anew)",
                       "bundor-repo: no web page written"};
    // The page that is in the way lies in games, yet no page at all is written: one obstacle stops
    // the whole run.
    QTest::newRow("an index.html of the maintainer's")
        << int(Change::OwnPage) << QString() << 1
        << QStringList{"ROOT/games/index.html: no page of bundor-repo html: left as it is "
                       "(remove it, or rename it, to have the page written)",
                       "bundor-repo: no web page written"};
    QTest::newRow("no root listing")
        << int(Change::NoListing) << QString() << 1
        << QStringList{"ROOT/E2.list: missing (bundor-repo index ROOT writes the listings)"};
    QTest::newRow("a URL no line holds")
        << int(Change::None) << "http://x.example/a b" << 2
        << QStringList{"bundor-repo: http://x.example/a b is no server URL a line of server.ini "
                       "can hold (no blanks or control characters)"};
}

void TestRepoHtml::outcomes()
{
    QFETCH(int, change);
    QFETCH(QString, url);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString root = hashedTree(dir);
    QVERIFY(!root.isNull());
    const QByteArray own = "<p>The maintainer's own page</p>\n";
    if (Change(change) == Change::PackageFile) {
        const QByteArray package = fileContent(root + "/hello/hello.pkg");
        // The new content has the same length as the old, so the bytes line still holds and only
        // the hash can reveal the change.
        QVERIFY(writeFile(root + "/hello/hello.pkg", QByteArray(package.size(), 'x')));
    } else if (Change(change) == Change::OwnPage) {
        QVERIFY(writeFile(root + "/games/index.html", own));
    } else if (Change(change) == Change::NoListing) {
        QVERIFY(QFile::remove(root + "/E2.list"));
    }
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const RepoReport report = SiteWriter::write(root, url);
    QCOMPARE(report.print(outStream, errStream), status);
    // Only as many lines are compared as the row lists; further output is allowed. The path of the
    // temporary tree differs from run to run and is replaced by ROOT in a copy of the lines.
    const QStringList printed = (report.lines() + report.errorLines()).mid(0, lines.size());
    QCOMPARE(QStringList(printed).replaceInStrings(root, "ROOT"), lines);
    // No run that fails may leave a root page behind, whatever the reason.
    QCOMPARE(QFile::exists(root + "/index.html"), status == 0);
    if (Change(change) == Change::OwnPage) {
        QCOMPARE(fileContent(root + "/games/index.html"), own);
        // Nor does check take a maintainer's own root page for one of html's.
        QVERIFY(writeFile(root + "/index.html", own));
        // The page is put at the root only now, after html has refused. Its presence alone must
        // not make check say that web pages are older than the tree.
        QVERIFY(!RepoChecker::check(root).lines().first().contains("web pages"));
    }
    if (status == 0) {
        // Unsigned: the line is the address alone, its "/" dropped.
        const QByteArray index = fileContent(root + "/index.html");
        QVERIFY(index.contains("This repository is not signed."));
        QVERIFY(index.contains(">http://x.example/repo</pre>"));
        QVERIFY(fileContent(root + "/games/chess/index.html").contains("class=\"sha256\""));
    }
}

// sign publishes its key beside the root; the index page names it and puts
// it on the line to copy.
void TestRepoHtml::signedTreeGivesItsKey()
{
    QTemporaryDir dir;
    const QString root = hashedTree(dir);
    QVERIFY(!root.isNull());
    const SecretKey key =
        SecretKey::parse(fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/test.key")));
    RepoSigner::Options options;
    // The "&" makes the name a test of escaping: the title has to show it as "&amp;".
    options.repository = QStringLiteral("games & more");
    QVERIFY(RepoSigner::sign(root, key, options).isClean());
    QCOMPARE(fileContent(root + "/E2.pub"), key.publicKey().toText());
    QVERIFY(SiteWriter::write(root, QStringLiteral("http://x.example/repo")).isClean());
    const QByteArray index = fileContent(root + "/index.html");
    QVERIFY(index.contains("<title>games &amp; more</title>"));
    QVERIFY(index.contains("<code class=\"key-id\">" + key.publicKey().keyIdText().toLatin1() +
                           "</code>"));
    // The line to copy is built with serverLineText, the address together with the key in Base64,
    // so page and program agree on one format.
    QVERIFY(index.contains(
        ">" +
        serverLineText("http://x.example/repo", QString::fromLatin1(key.publicKey().toBase64()))
            .toUtf8() +
        "</pre>"));
    // sign and refresh leave the pages alone: check says they are older now.
    QVERIFY(RepoSigner::sign(root, key, options).isClean());
    QVERIFY(RepoRefresher::refresh(root, key, 30).isClean());
    // Compared byte for byte with the page read before the second signing, so a rewrite by sign or
    // refresh would show unless it gave the same content.
    QCOMPARE(fileContent(root + "/index.html"), index);
    // Signing changes what html would write for one page; the other 8 still match. The warning
    // comes first in the report.
    QVERIFY(RepoChecker::check(root).lines().first().contains(
        "warning: 1 of the 9 web pages are older than the tree"));
}

QTEST_APPLESS_MAIN(TestRepoHtml)
#include "tst_repohtml.moc"
