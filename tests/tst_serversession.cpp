// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "engine/serverSession.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "repoFixture.h"
#include "sign/merkleTree.h"
#include "sign/secretKey.h"
#include "sign/serverTrust.h"
#include "sign/signature.h"
#include "sign/signedPage.h"
#include "sign/signedRoot.h"
#include "sign/sumFile.h"
#include "testFiles.h"
#include "tmpfsMount.h"
#include "waitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <memory>

// Fetching from a signed server: each file checked against the root, and a
// failed fetch tried on the root's mirrors in their order. The servers are
// folders, named as hosts by a fetch script that copies from them.
class TestServerSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fetches_data();
    void fetches();
    void screenshotsComeSigned();
    void pageNotCachedCut();
    void noKeyFetchesNothing();

private:
    void writeServer(const QString& host, const QString& name, const QByteArray& content);
    QStringList takeFetched();

    QTemporaryDir servers;
    QString fetchLog;
    std::unique_ptr<ServerSession> session; // on the global server
};

static const QByteArray good = "the file\n";
static const QList<QByteArray> shots = {"png 0", "png 1"};
static const QString primary = QStringLiteral("http://primary/");

static ServerSession::Entry enter(ServerSession& session)
{
    return waitFor<ServerSession::Entry>(
        [&](std::function<void(ServerSession::Entry)> done) { session.enter(plainFetch, done); });
}

static FetchOutcome fetch(ServerSession& session, const QString& local, const QString& relative)
{
    return waitFor<FetchOutcome>([&](std::function<void(FetchOutcome)> done) {
        session.fetch(local, relative, {}, plainFetch, done);
    });
}

void TestServerSession::writeServer(const QString& host, const QString& name,
                                    const QByteArray& content)
{
    QVERIFY(writeFile(servers.filePath(host + QLatin1Char('/') + name), content));
}

QStringList TestServerSession::takeFetched()
{
    const QStringList urls =
        QString::fromUtf8(fileContent(fetchLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile::remove(fetchLog);
    return urls;
}

void TestServerSession::initTestCase()
{
    fetchLog = servers.filePath(QStringLiteral("fetched"));
    const QString script = servers.filePath(QStringLiteral("fetch.sh"));
    // "http://HOST/PATH" is the folder HOST's PATH; the log lies beside it.
    QVERIFY(QFile::copy(QStringLiteral(BUNDOR_TEST_DATA "/scripts/fetch-from-folders.sh"), script));
    wget = QStringLiteral("sh ") + script + QStringLiteral(" %1 %2");

    // The files a to short are listed by the page of package p at the root.
    SumFile files;
    for (const char* name : {"a", "b", "c", "none", "wrong", "long", "short"})
        files.addEntry({QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex(),
                        good.size(), QLatin1String(name)});
    const MerkleTree screens({{QStringLiteral("0.png"), SignedPage::contentSha({}, shots.at(0))},
                              {QStringLiteral("1.png"), SignedPage::contentSha({}, shots.at(1))}});
    files.addEntry({screens.root().toHex(), screens.size(), ServerLayout::screenshotsName()});
    const QByteArray info = "E2=a\n";
    const MerkleTree folder({{QStringLiteral("p"), SignedPage::contentSha(files, info)}});
    SumFile root;
    root.setHeader({QStringLiteral("test"),
                    1,
                    QDateTime::currentDateTimeUtc().addDays(1),
                    {QStringLiteral("http://first/"), QStringLiteral("http://second/")}});
    root.addEntry({folder.root().toHex(), folder.size(), QStringLiteral("E2.signed")});
    const QByteArray rootSigned = SignedRoot::signedPart(root.toText(), "p\n");
    const SecretKey key =
        SecretKey::parse(fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/test.key")));
    writeServer(
        QStringLiteral("primary"), ServerLayout::rootName(),
        SignedRoot::join(Signature::create(key, rootSigned, "timestamp:0").toText(), rootSigned));
    writeServer(QStringLiteral("primary"), QStringLiteral("p/i.signed"),
                SignedPage::toText(*folder.proof("p"), files, info));
    QVERIFY(writeFile(ProgramLayout::keysDir(prog_dir) + QStringLiteral("test.pub"),
                      fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/test.pub"))));
    // a on the primary, b on the first mirror, c on the second; "none"
    // nowhere; "wrong", "long" and "short" sent wrong by the primary and
    // right by the first mirror.
    writeServer(QStringLiteral("primary"), QStringLiteral("p/a"), good);
    writeServer(QStringLiteral("first"), QStringLiteral("p/b"), good);
    writeServer(QStringLiteral("second"), QStringLiteral("p/c"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("p/wrong"), "the filE\n");
    writeServer(QStringLiteral("first"), QStringLiteral("p/wrong"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("p/long"), good + "and more\n");
    writeServer(QStringLiteral("first"), QStringLiteral("p/long"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("p/short"), good.chopped(1));
    writeServer(QStringLiteral("first"), QStringLiteral("p/short"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("p/unlisted"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("p/screens/0.png.signed"),
                SignedPage::toText(*screens.proof("0.png"), {}, shots.at(0)));
    writeServer(QStringLiteral("primary"), QStringLiteral("p/screens/1.png.signed"),
                SignedPage::toText(*screens.proof("1.png"), {}, "png 2"));

    session = std::make_unique<ServerSession>(prog_dir, server);
    server = primary;
    QCOMPARE(enter(*session), ServerSession::Entry::Signed);
    // One request: the root brings the root listing along.
    QCOMPARE(takeFetched(), QStringList({primary + "E2.root"}));
    const QString cache = ProgramLayout::cacheRoot(prog_dir);
    QCOMPARE(fileContent(cache + ServerLayout::cachedListingFile(QString())), "p\n");
    // Judged once: choosing it again fetches nothing.
    QCOMPARE(enter(*session), ServerSession::Entry::Signed);
    QCOMPARE(takeFetched(), QStringList());
    // Before its page nothing of the package is known, and nothing is asked for.
    QCOMPARE(fetch(*session, cache + "p/a", "/p/a"), FetchOutcome::Failed);
    QCOMPARE(takeFetched(), QStringList());
    QCOMPARE(fetch(*session, cache + "p/i.nfo", "/p/i.nfo"), FetchOutcome::Complete);
    QCOMPARE(takeFetched(), QStringList({primary + "p/i.signed"}));
    QCOMPARE(fileContent(cache + "p/i.nfo"), info);
    QVERIFY(QFile::exists(cache + "p/i.nfo.signed")); // kept for a visit after this one
}

void TestServerSession::fetches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::addColumn<QStringList>("hosts");
    const QStringList all{"primary", "first", "second"};
    QTest::newRow("from the primary") << "a" << FetchOutcome::Complete << QStringList{"primary"};
    QTest::newRow("from the first mirror")
        << "b" << FetchOutcome::Complete << QStringList{"primary", "first"};
    QTest::newRow("from the second mirror") << "c" << FetchOutcome::Complete << all;
    QTest::newRow("nowhere") << "none" << FetchOutcome::Failed << all;
    // The check fails whoever sends it: no mirror is asked.
    QTest::newRow("wrong") << "wrong" << FetchOutcome::Rejected << QStringList{"primary"};
    // The listed size caps the download, and a file longer than its sum is not the signed one.
    QTest::newRow("too long") << "long" << FetchOutcome::Rejected << QStringList{"primary"};
    // Whole as the server sent it, and short of its sum: not the signed one either.
    QTest::newRow("too short") << "short" << FetchOutcome::Rejected << QStringList{"primary"};
    QTest::newRow("not listed") << "unlisted" << FetchOutcome::Failed << QStringList();
}

void TestServerSession::fetches()
{
    QFETCH(QString, name);
    QFETCH(FetchOutcome, outcome);
    QFETCH(QStringList, hosts);
    const QString local = ProgramLayout::cacheRoot(prog_dir) + "p/" + name;
    QCOMPARE(fetch(*session, local, "/p/" + name), outcome);
    QStringList urls;
    for (const QString& host : hosts)
        urls += QStringLiteral("http://%1/p/%2").arg(host, name);
    QCOMPARE(takeFetched(), urls);
    QCOMPARE(fileContent(local), outcome == FetchOutcome::Complete ? good : QByteArray());
}

// A screenshot comes as its signed copy, checked against its package's page.
void TestServerSession::screenshotsComeSigned()
{
    const QString cache = ProgramLayout::cacheRoot(prog_dir);
    QCOMPARE(fetch(*session, cache + "p/screens/0.png", "/p/screens/0.png"),
             FetchOutcome::Complete);
    QCOMPARE(takeFetched(), QStringList({primary + "p/screens/0.png.signed"}));
    QCOMPARE(fileContent(cache + "p/screens/0.png"), shots.at(0));
    QCOMPARE(fetch(*session, cache + "p/screens/1.png", "/p/screens/1.png"),
             FetchOutcome::Rejected);
    QCOMPARE(takeFetched(), QStringList({primary + "p/screens/1.png.signed"}));
    QVERIFY(!QFile::exists(cache + "p/screens/1.png"));
    QVERIFY(!QFile::exists(cache + "p/screens/1.png.signed"));
}

// A page's plain copy that a full disk leaves no room for is no cached page.
void TestServerSession::pageNotCachedCut()
{
    const QString folder = ProgramLayout::cacheRoot(prog_dir) + "p";
    const TmpfsMount disk(folder, 1024 * 1024);
    REQUIRE_TMPFS(disk);
    const QString local = folder + "/i.nfo";
    QVERIFY(writeFile(local, "E2=older\n"));
    // The disk fills as the signed page lands: its plain copy finds no room.
    const ServerSession::FileFetcher filling = [&disk](const QString& to, const QString& url,
                                                       const FetchRequest& request,
                                                       ServerSession::Done done) {
        plainFetch(to, url, request, [&disk, done](FetchOutcome outcome) {
            disk.fill();
            done(outcome);
        });
    };
    QCOMPARE(waitFor<FetchOutcome>([&](std::function<void(FetchOutcome)> done) {
                 session->fetch(local, "/p/i.nfo", {}, filling, done);
             }),
             FetchOutcome::Failed);
    QVERIFY(!QFile::exists(local));
    disk.empty();
    takeFetched();
    QCOMPARE(fetch(*session, local, "/p/i.nfo"), FetchOutcome::Complete);
    QCOMPARE(takeFetched(), QStringList({primary + "p/i.signed"}));
    QCOMPARE(fileContent(local), "E2=a\n");
}

void TestServerSession::noKeyFetchesNothing()
{
    QDir(ProgramLayout::keysDir(prog_dir)).removeRecursively();
    server = QStringLiteral("http://other/");
    QCOMPARE(enter(*session), ServerSession::Entry::Unsigned);
    QVERIFY(!session->trustsAnyKey());
    QCOMPARE(takeFetched(), QStringList());
    // A server entered signed is judged whatever keys are left, until forgotten.
    server = primary;
    QCOMPARE(enter(*session), ServerSession::Entry::Signed);
    QCOMPARE(takeFetched(), QStringList({primary + "E2.root"}));
    QVERIFY(session->forgetKey(primary));
    QCOMPARE(enter(*session), ServerSession::Entry::Unsigned);
    QCOMPARE(takeFetched(), QStringList());
}

BUNDOR_TEST_MAIN(TestServerSession)
#include "tst_serversession.moc"
