// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/commandTemplate.h"
#include "engine/packageJob.h"
#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The package job with the tests' own fetch command (data/fetch.sh, whose
// URL says how the download goes) and installer (sh -c "exit N").
class TestPackageJob : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this before every row, so each starts with a cache that holds only the previous
    // package.
    void init();
    void outcome_data();
    void outcome();

    void sourcesInTurn_data();
    void sourcesInTurn();

private:
    QString fetchLog() const { return dir.filePath(QStringLiteral("fetches")); }
    /// The URLs the fetch command was given, in order.
    QStringList fetchesAsked() const;
    /// Runs job to its end, the installer once it is told the package is
    /// fetched (announced then); its outcome.
    static PackageOutcome run(PackageJob& job, bool& announced);

    // Holds the cache and the installer's log. The log lies outside the cache, so init() does not
    // remove it and outcome() has to.
    QTemporaryDir dir;
    QString cache;
    // The commands shared by all rows. outcome() changes a copy, so one row's limits or cleared
    // resume line do not reach the next.
    Settings settings;
};

// Relative to the cache root; the job puts the two together, and the installer's log is expected
// to show the joined path.
static const QString package = QStringLiteral("game/game.mpkg");
static const QString previous = QStringLiteral("old/old.mpkg");

void TestPackageJob::initTestCase()
{
    // Each fetch writes its URL to the log first: the URLs asked for, in order.
    const QString logged = QStringLiteral("echo %2 >> ") + shellQuote(fetchLog()) +
                           QStringLiteral("; sh ") +
                           shellQuote(QStringLiteral(BUNDOR_TEST_DATA "/fetch.sh"));
    settings.fetchLine = logged + QStringLiteral(" %1 %2");
    settings.resumeLine = logged + QStringLiteral(" %1 append");
    cache = dir.path() + QStringLiteral("/cache/");
}

void TestPackageJob::init()
{
    QDir(cache).removeRecursively();
    QDir().mkpath(cache + QStringLiteral("old"));
    QFile old(cache + previous);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QFile::remove(fetchLog());
}

static QString sha256Of(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QStringList TestPackageJob::fetchesAsked() const
{
    QFile file(fetchLog());
    return file.open(QIODevice::ReadOnly)
               ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QStringList();
}

PackageOutcome TestPackageJob::run(PackageJob& job, bool& announced)
{
    announced = false;
    connect(&job, &PackageJob::fetched, &job, [&announced, &job] {
        announced = true;
        job.install();
    });
    QSignalSpy finished(&job, &PackageJob::finished);
    job.start();
    if (!finished.wait(30000))
        return {PackageOutcome::FetchFailed, FetchOutcome::Rejected};
    return finished.first().first().value<PackageOutcome>();
}

void TestPackageJob::outcome_data()
{
    QTest::addColumn<QString>("how");  // the fetch command's URL
    QTest::addColumn<qint64>("bytes"); // the "bytes" line, -1 none
    QTest::addColumn<int>("maxPackageMiB");
    QTest::addColumn<QString>("sha256");   // the "sha256" line, empty none
    QTest::addColumn<bool>("keptPart");    // 64 KiB kept from a cut download
    QTest::addColumn<bool>("resumeLine");  // ResumeLine set, or empty
    QTest::addColumn<qint64>("freeSpace"); // -1: as statvfs says
    QTest::addColumn<int>("installerStatus");
    QTest::addColumn<int>("step"); // PackageOutcome::Step
    QTest::addColumn<FetchOutcome>("fetched");
    QTest::addColumn<QStringList>("fetches"); // the URLs asked for, in order

    // These six bytes are what the complete download delivers, which is why 6 is the exact size in
    // the rows below and 5 is one too few.
    const QString whole = sha256Of("whole\n");
    // Must match the part that outcome() writes, in length and letter, or the continued hash
    // cannot come out right.
    const QByteArray keptBytes(64 * 1024, 'k');
    const QString continued = sha256Of(keptBytes + " and more\n");
    const QStringList once{QStringLiteral("complete")};
    const int installed = PackageOutcome::Installed;
    const int fetchFailed = PackageOutcome::FetchFailed;
    QTest::newRow("installed") << "complete" << qint64(6) << 64 << whole << false << true
                               << qint64(-1) << 0 << installed << FetchOutcome::Complete << once;
    QTest::newRow("installer status 1")
        << "complete" << qint64(6) << 64 << whole << false << true << qint64(-1) << 1
        << int(PackageOutcome::InstallFailed) << FetchOutcome::Complete << once;
    QTest::newRow("exactly its bytes")
        << "complete" << qint64(6) << 64 << QString() << false << true << qint64(-1) << 0
        << installed << FetchOutcome::Complete << once;
    // The size line is a limit as well as an announcement: six bytes against an announced five
    // stop the download as too large.
    QTest::newRow("one over its bytes")
        << "complete" << qint64(5) << 64 << QString() << false << true << qint64(-1) << 0
        << fetchFailed << FetchOutcome::TooLarge << once;
    QTest::newRow("exactly MaxPackageMiB")
        << "mib" << qint64(-1) << 1 << QString() << false << true << qint64(-1) << 0 << installed
        << FetchOutcome::Complete << QStringList{QStringLiteral("mib")};
    QTest::newRow("one over MaxPackageMiB")
        << "mib+1" << qint64(-1) << 1 << QString() << false << true << qint64(-1) << 0
        << fetchFailed << FetchOutcome::TooLarge << QStringList{QStringLiteral("mib+1")};
    // 1048577 is 1 MiB plus one byte. The size line agrees with the download, yet the setting of 1
    // MiB still decides, so the smaller limit holds.
    QTest::newRow("bytes beyond MaxPackageMiB do not lift it")
        << "mib+1" << qint64(1048577) << 1 << QString() << false << true << qint64(-1) << 0
        << fetchFailed << FetchOutcome::TooLarge << QStringList{QStringLiteral("mib+1")};
    QTest::newRow("free space for its bytes and the margin")
        << "complete" << qint64(6) << 64 << QString() << false << true
        << qint64(6 + PackageJob::spaceMargin) << 0 << installed << FetchOutcome::Complete << once;
    // The job needs 6 bytes plus the margin and gets 5 plus the margin. It gives up before
    // fetching, so no URL is expected.
    QTest::newRow("free space short by one byte")
        << "complete" << qint64(6) << 64 << QString() << false << true
        << qint64(5 + PackageJob::spaceMargin) << 0 << int(PackageOutcome::NoSpace)
        << FetchOutcome::Failed << QStringList();
    // With no announced size, the cap of 1 MiB is used: 1048576 bytes plus the margin are needed,
    // and one byte less is offered.
    QTest::newRow("no bytes line: the cap stands in for the size")
        << "complete" << qint64(-1) << 1 << QString() << false << true
        << qint64((1 << 20) + PackageJob::spaceMargin - 1) << 0 << int(PackageOutcome::NoSpace)
        << FetchOutcome::Failed << QStringList();
    // The hash covers the kept 64 KiB followed by the newly appended text, so it matches only if
    // the download really continued the part.
    QTest::newRow("kept part continued")
        << "complete" << qint64(-1) << 64 << continued << true << true << qint64(-1) << 0
        << installed << FetchOutcome::Complete << once;
    // With no hash there is nothing to check a joined file against, so the kept part is not used.
    QTest::newRow("kept part without a hash starts over")
        << "complete" << qint64(-1) << 64 << QString() << true << true << qint64(-1) << 0
        << installed << FetchOutcome::Complete << once;
    // The expected hash is that of the six bytes alone, so the kept part must not end up in the
    // file.
    QTest::newRow("kept part, resuming turned off")
        << "complete" << qint64(-1) << 64 << whole << true << false << qint64(-1) << 0 << installed
        << FetchOutcome::Complete << once;
    // The first fetch continues the part and gives a file with the wrong hash; the second starts
    // from nothing and matches. Both happen within one run().
    QTest::newRow("continued file of a bad hash fetched again from the start")
        << "complete" << qint64(-1) << 64 << whole << true << true << qint64(-1) << 0 << installed
        << FetchOutcome::Complete << QStringList{"complete", "complete"};
    // The fetch itself completes and the job then rejects the file, hence FetchFailed together
    // with Complete. A fresh download is not repeated, unlike a continued one.
    QTest::newRow("bad hash, nothing kept: not fetched again")
        << "complete" << qint64(-1) << 64 << sha256Of("other\n") << false << true << qint64(-1) << 0
        << fetchFailed << FetchOutcome::Complete << once;
    QTest::newRow("fetch failed") << "partial" << qint64(-1) << 64 << QString() << false << true
                                  << qint64(-1) << 0 << fetchFailed << FetchOutcome::Failed
                                  << QStringList{QStringLiteral("partial")};
}

void TestPackageJob::outcome()
{
    QFETCH(QString, how);
    QFETCH(qint64, bytes);
    QFETCH(int, maxPackageMiB);
    QFETCH(QString, sha256);
    QFETCH(bool, keptPart);
    QFETCH(bool, resumeLine);
    QFETCH(qint64, freeSpace);
    QFETCH(int, installerStatus);
    QFETCH(int, step);
    QFETCH(FetchOutcome, fetched);
    QFETCH(QStringList, fetches);

    Settings with = settings;
    with.maxPackageBytes = qint64(maxPackageMiB) << 20;
    if (!resumeLine)
        with.resumeLine.clear();
    const QString installLog = dir.filePath(QStringLiteral("installed"));
    QFile::remove(installLog);
    with.installerLine = QStringLiteral("sh -c 'echo \"$0\" >> %1; exit %2' %3")
                             .arg(shellQuote(installLog))
                             .arg(installerStatus)
                             .arg(QStringLiteral("%1"));
    if (keptPart) {
        QDir().mkpath(cache + QStringLiteral("game"));
        QFile part(cache + package + QStringLiteral(".part"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(64 * 1024, 'k'));
    }
    PackageFacts facts;
    facts.cacheRoot = cache;
    facts.package = package;
    if (!sha256.isEmpty())
        facts.sha256 = sha256;
    if (bytes >= 0)
        facts.bytes = bytes;
    facts.previousPackage = previous;
    facts.urls = QStringList{how};

    PackageJob job(with, facts);
    if (freeSpace >= 0)
        job.setFreeSpace([freeSpace](const QString&) { return freeSpace; });
    bool announced = false;
    const PackageOutcome outcome = run(job, announced);
    const QStringList asked = fetchesAsked();

    QCOMPARE(int(outcome.step), step);
    if (outcome.step == PackageOutcome::FetchFailed)
        QCOMPARE(outcome.fetched, fetched);
    QCOMPARE(asked, fetches);
    const bool ranInstaller =
        outcome.step == PackageOutcome::Installed || outcome.step == PackageOutcome::InstallFailed;
    QCOMPARE(announced, ranInstaller);
    QFile log(installLog);
    QCOMPARE(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray(),
             ranInstaller ? (cache + package + QLatin1Char('\n')).toUtf8() : QByteArray());
    // Nothing fetched leaves the previous package; anything fetched removes it.
    QCOMPARE(QFile::exists(cache + previous), step == PackageOutcome::NoSpace);
    // A file that failed its hash never stays for the installer or later.
    if (outcome.step == PackageOutcome::FetchFailed)
        QVERIFY(!QFile::exists(cache + package));
}

// The server first, then each mirror: only a failure or a stall is tried
// elsewhere, and a file that is not the signed one is Rejected.
void TestPackageJob::sourcesInTurn_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("signedSha256"); // empty: unsigned
    QTest::addColumn<int>("step");
    QTest::addColumn<FetchOutcome>("fetched");
    QTest::addColumn<QStringList>("fetches");
    const QString whole = sha256Of("whole\n");
    const int installed = PackageOutcome::Installed;
    const int fetchFailed = PackageOutcome::FetchFailed;
    QTest::newRow("failed, then the mirror")
        << QStringList{"partial", "complete"} << QString() << installed << FetchOutcome::Complete
        << QStringList{"partial", "complete"};
    QTest::newRow("too large: no mirror tried")
        << QStringList{"mib+1", "complete"} << QString() << fetchFailed << FetchOutcome::TooLarge
        << QStringList{"mib+1"};
    QTest::newRow("failed, then too large: the first one's outcome")
        << QStringList{"partial", "mib+1"} << QString() << fetchFailed << FetchOutcome::Failed
        << QStringList{"partial", "mib+1"};
    QTest::newRow("signed and matching") << QStringList{"complete"} << whole << installed
                                         << FetchOutcome::Complete << QStringList{"complete"};
    QTest::newRow("not the signed file: no mirror tried")
        << QStringList{"complete", "complete"} << sha256Of("other\n") << fetchFailed
        << FetchOutcome::Rejected << QStringList{"complete"};
    QTest::newRow("no source: nothing fetched")
        << QStringList() << QString() << fetchFailed << FetchOutcome::Failed << QStringList();
}

void TestPackageJob::sourcesInTurn()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, signedSha256);
    Settings with = settings;
    with.maxPackageBytes = qint64(1) << 20;
    with.installerLine = QStringLiteral("true");
    PackageFacts facts;
    facts.cacheRoot = cache;
    facts.package = package;
    facts.urls = urls;
    if (!signedSha256.isEmpty())
        facts.signedFile = SumEntry{signedSha256.toLatin1(), 6, QString()};
    PackageJob job(with, facts);
    bool announced = false;
    const PackageOutcome outcome = run(job, announced);
    QTEST(int(outcome.step), "step");
    QTEST(outcome.fetched, "fetched");
    QTEST(fetchesAsked(), "fetches");
    QVERIFY(outcome.step == PackageOutcome::Installed || !QFile::exists(cache + package));
}

// Gives the test an application object without a display; the fetcher's signals and the waiting
// spy need its event loop.
QTEST_GUILESS_MAIN(TestPackageJob)
#include "tst_packagejob.moc"
