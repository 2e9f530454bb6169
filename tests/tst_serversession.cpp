// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "format/serverLayout.h"
#include "repoFixture.h"
#include "serverSession.h"
#include "sign/secretKey.h"
#include "sign/serverTrust.h"
#include "sign/signature.h"
#include "sign/sumFile.h"
#include "testFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// Fetching from a signed server: each file checked against the root, and a
// failed fetch tried on the root's mirrors in their order. The servers are
// folders, named as hosts by a fetch script that copies from them.
class TestServerSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fetches_data();
    void fetches();
    void noKeyFetchesNothing();

private:
    void writeServer(const QString& host, const QString& name, const QByteArray& content);
    QStringList takeFetched();

    QTemporaryDir servers;
    QString fetchLog;
};

static const QByteArray good = "the file\n";
static const QString primary = QStringLiteral("http://primary/");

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

    SumFile root;
    root.setHeader({QStringLiteral("test"),
                    1,
                    QDateTime::currentDateTimeUtc().addDays(1),
                    {QStringLiteral("http://first/"), QStringLiteral("http://second/")}});
    for (const char* name : {"a", "b", "c", "none", "wrong", "long"})
        root.addEntry({QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex(),
                       good.size(), QLatin1String(name)});
    const QByteArray rootText = root.toText();
    const SecretKey key =
        SecretKey::parse(fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/test.key")));
    writeServer(QStringLiteral("primary"), ServerLayout::sumName(), rootText);
    writeServer(QStringLiteral("primary"), ServerLayout::signatureName(),
                Signature::create(key, rootText, "timestamp:0").toText());
    QVERIFY(writeFile(ServerTrust::keysDir(prog_dir) + QStringLiteral("test.pub"),
                      fileContent(QStringLiteral(BUNDOR_TEST_DATA "/sign/test.pub"))));
    // a on the primary, b on the first mirror, c on the second; "none"
    // nowhere; "wrong" and "long" sent wrong by the primary and right by the
    // first mirror.
    writeServer(QStringLiteral("primary"), QStringLiteral("a"), good);
    writeServer(QStringLiteral("first"), QStringLiteral("b"), good);
    writeServer(QStringLiteral("second"), QStringLiteral("c"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("wrong"), "the filE\n");
    writeServer(QStringLiteral("first"), QStringLiteral("wrong"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("long"), good + "and more\n");
    writeServer(QStringLiteral("first"), QStringLiteral("long"), good);
    writeServer(QStringLiteral("primary"), QStringLiteral("unlisted"), good);

    server = primary;
    QCOMPARE(ServerSession::instance().enter({}), ServerSession::Entry::Signed);
    QCOMPARE(takeFetched(), QStringList({primary + "/E2.sum.minisig", primary + "/E2.sum"}));
    // Judged once: choosing it again fetches nothing.
    QCOMPARE(ServerSession::instance().enter({}), ServerSession::Entry::Signed);
    QCOMPARE(takeFetched(), QStringList());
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
    QTest::newRow("not listed") << "unlisted" << FetchOutcome::Failed << QStringList();
}

void TestServerSession::fetches()
{
    QFETCH(QString, name);
    QFETCH(FetchOutcome, outcome);
    QFETCH(QStringList, hosts);
    const QString local = ServerLayout::cacheRoot(prog_dir) + name;
    QCOMPARE(ServerSession::instance().fetch(local, QLatin1Char('/') + name, {}), outcome);
    QStringList urls;
    for (const QString& host : hosts)
        urls += QStringLiteral("http://%1//%2").arg(host, name);
    QCOMPARE(takeFetched(), urls);
    QCOMPARE(fileContent(local), outcome == FetchOutcome::Complete ? good : QByteArray());
}

void TestServerSession::noKeyFetchesNothing()
{
    QDir(ServerTrust::keysDir(prog_dir)).removeRecursively();
    server = QStringLiteral("http://other/");
    QCOMPARE(ServerSession::instance().enter({}), ServerSession::Entry::Unsigned);
    QCOMPARE(ServerSession::instance().unsignedNote(), QString());
    QCOMPARE(takeFetched(), QStringList());
    // A server entered signed is judged whatever keys are left, until forgotten.
    server = primary;
    QCOMPARE(ServerSession::instance().enter({}), ServerSession::Entry::Signed);
    QCOMPARE(takeFetched(), QStringList({primary + "/E2.sum.minisig", primary + "/E2.sum"}));
    QVERIFY(ServerSession::instance().forgetKey(primary));
    QCOMPARE(ServerSession::instance().enter({}), ServerSession::Entry::Unsigned);
    QCOMPARE(takeFetched(), QStringList());
}

BUNDOR_TEST_MAIN(TestServerSession)
#include "tst_serversession.moc"
