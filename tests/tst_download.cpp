// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZApplication.h"
#include "bundortestmain.h"
#include "download.h"
#include "engine/commandTemplate.h"
#include "engine/fetcher.h"
#include "waitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// The fetcher and the download in front of the window, with the tests' fetch
// command (data/fetch.sh) standing in for the real one: the URL says how the
// download goes.
class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outcome_data();
    void outcome();
    void failedFetchKeepsCachedFile();
    void cancelEndsEveryDescendant_data();
    void cancelEndsEveryDescendant();
    void cancelNeverBlocks();
    void cancelKeys_data();
    void cancelKeys();
    void bundorStderrIsNotTheFetchers();
    void keptPartIsContinued();
    void busyWhileRunning();
    void fetcherThatCannotStart();

private:
    // Runs one download to its end and returns its outcome; "how" is passed as the URL.
    FetchOutcome fetch(const QString& how, const FetchRequest& request = {});
    // The process whose id the fetch command wrote beside its file.
    pid_t startedChild() const;

    QTemporaryDir dir;
    // Where a finished download ends up. The names of the temporary file (".part") and of the
    // child's id file (".part.child") are built from it.
    QString local;
    // The settings handed to Fetcher directly. fetchFile() takes none, so init() also copies them
    // to programSettings.
    Settings settings;
};

// Long enough for the slowest case (a stall of a second) on a loaded machine.
static constexpr int fetchTimeoutMs = 30000;

void TestDownload::initTestCase()
{
    const QString fetcher =
        QStringLiteral("sh ") + shellQuote(QStringLiteral(BUNDOR_TEST_DATA "/fetch.sh"));
    // %1 is the file to write and %2 the URL. The resume line has the word "append" in the URL's
    // place, so the script is not told which case was asked for when a part is continued.
    settings.fetchLine = fetcher + QStringLiteral(" %1 %2");
    settings.resumeLine = fetcher + QStringLiteral(" %1 append");
    local = dir.filePath(QStringLiteral("file"));
}

void TestDownload::init()
{
    // Runs before each test and each data row, and so undoes the stall time that outcome() sets in
    // the shared settings.
    settings.stallSeconds = 60;
    programSettings = settings;
    // The pattern covers the file, its ".part" and its ".part.child". Directories are listed too,
    // since a case may leave one under these names; QFile::remove() fails on them and the
    // recursive removal takes over.
    const QStringList left =
        QDir(dir.path()).entryList({QStringLiteral("file*")}, QDir::Files | QDir::Dirs);
    for (const QString& name : left)
        if (!QFile::remove(dir.filePath(name)))
            QDir(dir.filePath(name)).removeRecursively();
}

FetchOutcome TestDownload::fetch(const QString& how, const FetchRequest& request)
{
    Fetcher fetcher(settings, local, how, request);
    QSignalSpy finished(&fetcher, &Fetcher::finished);
    fetcher.start();
    // Never from within start(): a caller connects after it.
    if (!finished.isEmpty() || !finished.wait(fetchTimeoutMs)) {
        // qFail() records the failure but does not leave the function, so a value must still be
        // returned. Even if a row expects Failed, the test is already marked as failed.
        QTest::qFail("the fetch did not finish once, from the event loop", __FILE__, __LINE__);
        return FetchOutcome::Failed;
    }
    return finished.first().first().value<FetchOutcome>();
}

// Gives 0 while the file is missing or still empty. Callers must wait for a value above 0, because
// kill() with 0 would address the test's own process group.
pid_t TestDownload::startedChild() const
{
    QFile child(local + QStringLiteral(".part.child"));
    if (!child.open(QIODevice::ReadOnly))
        return 0;
    return child.readAll().trimmed().toInt();
}

// The cap is in bytes, and a total of -1 means the size is not known. The "complete" download is 6
// bytes long: a cap of 6 lets it through and a cap of 5 does not, a known size of 6 matches and 7
// is short.
void TestDownload::outcome_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("stallSeconds");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::addColumn<bool>("signedSize");
    QTest::newRow("complete") << "complete" << qint64(100) << 60 << qint64(-1)
                              << FetchOutcome::Complete << false;
    QTest::newRow("exactly the cap")
        << "complete" << qint64(6) << 60 << qint64(-1) << FetchOutcome::Complete << false;
    // Past what 32 bits hold: the kernel's file size limit must not wrap.
    QTest::newRow("a cap of 4 GiB") << "complete" << (qint64(4096) << 20) << 60 << qint64(-1)
                                    << FetchOutcome::Complete << false;
    QTest::newRow("one byte past the cap")
        << "complete" << qint64(5) << 60 << qint64(-1) << FetchOutcome::TooLarge << false;
    QTest::newRow("exactly its known size")
        << "complete" << qint64(100) << 60 << qint64(6) << FetchOutcome::Complete << false;
    QTest::newRow("status 0 but short of its known size")
        << "complete" << qint64(100) << 60 << qint64(7) << FetchOutcome::Failed << false;
    // What came whole is not the signed file; a cut transfer may do better elsewhere.
    QTest::newRow("status 0 but short of its signed size")
        << "complete" << qint64(7) << 60 << qint64(7) << FetchOutcome::Rejected << true;
    QTest::newRow("cut half-way, of a signed size")
        << "partial" << qint64(7) << 60 << qint64(7) << FetchOutcome::Failed << true;
    QTest::newRow("cut half-way") << "partial" << qint64(100) << 60 << qint64(-1)
                                  << FetchOutcome::Failed << false;
    QTest::newRow("error page and status 1")
        << "errorpage" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed << false;
    QTest::newRow("status 0 but no file")
        << "nofile" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed << false;
    QTest::newRow("a directory, not a file")
        << "directory" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed << false;
    // This download has no end of its own, so only the cap of 1 MiB stops it; the stall time of 60
    // seconds is not what ends it.
    QTest::newRow("endless") << "endless" << qint64(1 << 20) << 60 << qint64(-1)
                             << FetchOutcome::TooLarge << false;
    QTest::newRow("stalled") << "stall" << qint64(100) << 1 << qint64(-1) << FetchOutcome::Stalled
                             << false;
    // 100 bytes a second: never silent, far too slow.
    QTest::newRow("trickling") << "trickle" << qint64(1 << 20) << 1 << qint64(-1)
                               << FetchOutcome::Stalled << false;
    // 40 KiB a second for 1.5 s, judged over 2 s: slow gaps are no stall.
    QTest::newRow("steady, longer than the stall time")
        << "steady" << qint64(1 << 20) << 1 << qint64(15 * 4096) << FetchOutcome::Complete << false;
    QTest::newRow("no URL") << "" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed
                            << false;
}

void TestDownload::outcome()
{
    QFETCH(QString, how);
    QFETCH(qint64, cap);
    QFETCH(int, stallSeconds);
    QFETCH(qint64, total);
    QFETCH(FetchOutcome, outcome);
    QFETCH(bool, signedSize);
    settings.stallSeconds = stallSeconds;
    FetchRequest request;
    request.cap = cap;
    request.total = total;
    request.signedSize = signedSize;
    QCOMPARE(fetch(how, request), outcome);
    // Only a complete download leaves a file, and never its temporary one.
    QCOMPARE(QFileInfo(local).isFile(), outcome == FetchOutcome::Complete);
    // isFile() rather than exists(): a directory under this name does not count here, and init()
    // clears it before the next row.
    QVERIFY(!QFileInfo(local + QStringLiteral(".part")).isFile());
}

// A new download must not touch the file already in place until it has succeeded. Writing straight
// to the final name would lose the old copy to an error page.
void TestDownload::failedFetchKeepsCachedFile()
{
    QFile cached(local);
    QVERIFY(cached.open(QIODevice::WriteOnly));
    cached.write("old and complete");
    cached.close();
    QCOMPARE(fetch(QStringLiteral("errorpage")), FetchOutcome::Failed);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), QByteArray("old and complete"));
}

// A signal to a process group does not reach a process that has moved to a session of its own, so
// the two cases need different ways of finding the child.
void TestDownload::cancelEndsEveryDescendant_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("in its group") << "group";
    QTest::newRow("in a session of its own") << "setsid";
}

void TestDownload::cancelEndsEveryDescendant()
{
    QFETCH(QString, how);
    // Driven by hand rather than through fetch(), which returns only when the download is over;
    // the cancel has to come in the middle.
    Fetcher fetcher(settings, local, how, {});
    QSignalSpy finished(&fetcher, &Fetcher::finished);
    fetcher.start();
    pid_t child = 0;
    // Both conditions matter: the child's id is needed for the checks below, and a part file with
    // bytes in it makes the later check that it is gone meaningful.
    QTRY_VERIFY((child = startedChild()) > 0 && QFileInfo(local + QStringLiteral(".part")).size());
    // The id may be written before the child has entered its new session. Once it leads one, its
    // session id equals its own process id, and only then does the cancel test the hard case.
    if (how == QLatin1String("setsid"))
        QTRY_COMPARE(getsid(child), child);
    fetcher.cancel();
    QVERIFY(finished.wait(fetchTimeoutMs));
    QCOMPARE(fetcher.outcome(), FetchOutcome::Cancelled);
    // Signal 0 delivers nothing and only asks whether the process exists. It is polled because a
    // dead process still exists until it has been reaped.
    QTRY_VERIFY(kill(child, 0) != 0);
    QVERIFY(!QFile::exists(local));
    QVERIFY(!QFile::exists(local + QStringLiteral(".part")));
}

// A fetcher that ignores SIGTERM is killed from a timer: the event loop runs meanwhile.
void TestDownload::cancelNeverBlocks()
{
    // Plain words, so that the deaf shell itself is the command, not a shell's child.
    const QString script = QStringLiteral(BUNDOR_TEST_DATA "/fetch.sh");
    // A copy, so that the unquoted command does not reach the other tests.
    Settings plain = settings;
    plain.fetchLine = QStringLiteral("sh ") + script + QStringLiteral(" %1 %2");
    if (!plainArguments(plain.fetchLine, {}))
        QSKIP("the test data's path is not plain words");
    Fetcher fetcher(plain, local, QStringLiteral("deaf"), {});
    QSignalSpy finished(&fetcher, &Fetcher::finished);
    fetcher.start();
    // Wait until the download is under way, so that the cancel does not come before the script has
    // had a chance to start.
    QTRY_VERIFY(QFileInfo::exists(local + QStringLiteral(".part")));
    fetcher.cancel();
    // cancel() must return before the process has ended; the outcome comes later, from the event
    // loop.
    QVERIFY(finished.isEmpty());
    bool answered = false;
    // Proves that the loop turns between the cancel and the end: the timer has to fire inside the
    // wait below while finished is still unsent. If the kill held up the loop, answered would stay
    // false.
    QTimer::singleShot(10, &fetcher, [&] { answered = finished.isEmpty(); });
    QVERIFY(finished.wait(fetchTimeoutMs));
    QVERIFY(answered);
    QCOMPARE(fetcher.outcome(), FetchOutcome::Cancelled);
}

void TestDownload::cancelKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("right soft key") << int(Qt::Key_F2);
    QTest::newRow("back") << int(Qt::Key_F3);
}

void TestDownload::cancelKeys()
{
    QFETCH(int, key);
    QWidget screen;
    screen.resize(240, 320);
    QTimer::singleShot(300, &screen, [&screen, key] {
        QCoreApplication::postEvent(&screen, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    });
    FetchOptions options;
    options.screen = &screen;
    QCOMPARE(fetchAndWait(local, QStringLiteral("group"), options), FetchOutcome::Cancelled);
    QVERIFY(!QFile::exists(local + QStringLiteral(".part")));
}

// Bundor's stderr appended to a large file must not cut the fetcher short
// under its file-size limit: the fetcher's messages (half its limit here)
// go to a file of their own.
void TestDownload::bundorStderrIsNotTheFetchers()
{
    QFile log(dir.filePath(QStringLiteral("stderr.log")));
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(log.resize(qint64(20) << 20));
    // Keeps the real stderr open under another descriptor while 2 points at the log.
    const int ownStderr = dup(2);
    dup2(log.handle(), 2);
    FetchRequest request;
    request.cap = FetchCap::info;
    // The outcome is stored and compared only after stderr is restored. QCOMPARE returns from the
    // function on failure, which would leave the rest of the run writing into the log.
    const FetchOutcome fetched = fetch(QStringLiteral("chatty"), request);
    dup2(ownStderr, 2);
    close(ownStderr);
    QCOMPARE(fetched, FetchOutcome::Complete);
    // Still exactly 20 MiB, so not one of the fetcher's messages was appended.
    QCOMPARE(log.size(), qint64(20) << 20);
}

void TestDownload::keptPartIsContinued()
{
    FetchRequest request;
    request.resumable = true;
    QFile part(local + QStringLiteral(".part"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    // 64 KiB is enough for a part to be worth continuing; what the "partial" case leaves further
    // down is not.
    part.write(QByteArray(64 * 1024, 'k'));
    part.close();
    QVERIFY(continuesKeptPart(settings, local, request));
    QCOMPARE(fetch(QStringLiteral("complete"), request), FetchOutcome::Complete);
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These words come from the resume command, so they show that the part was continued and not
    // fetched afresh.
    QVERIFY(file.readAll().endsWith(" and more\n"));

    // A part kept from a cut download; too short a one is dropped.
    QCOMPARE(fetch(QStringLiteral("partial"), request), FetchOutcome::Failed);
    QVERIFY(!QFile::exists(local + QStringLiteral(".part")));
    request.resumable = false;
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(64 * 1024, 'k'));
    part.close();
    // The part is as large as the one accepted above; only resumable differs, and that alone rules
    // out continuing.
    QVERIFY(!continuesKeptPart(settings, local, request));
}

void TestDownload::busyWhileRunning()
{
    bool busy = false;
    QTimer::singleShot(100, [&busy] { busy = ZApplication::instance()->isBusy(); });
    programSettings.stallSeconds = 1;
    FetchOptions options;
    options.total = 1234;
    QCOMPARE(fetchAndWait(local, QStringLiteral("stall"), options), FetchOutcome::Stalled);
    QVERIFY(busy);
    QVERIFY(!ZApplication::instance()->isBusy());
    QCOMPARE(ZApplication::instance()->progressTotal(), qint64(-1));
}

// Not found directly, then not by the shell either: a failure, and the
// next fetch works.
void TestDownload::fetcherThatCannotStart()
{
    // init() does not reset the fetch line, so it is kept here and put back before the second
    // fetch.
    const QString fetcher = settings.fetchLine;
    settings.fetchLine = QStringLiteral("/nonexistent/fetch %1 %2");
    QCOMPARE(fetch(QStringLiteral("complete")), FetchOutcome::Failed);
    settings.fetchLine = fetcher;
    QVERIFY(!QFileInfo(local).exists());
    QCOMPARE(fetch(QStringLiteral("complete")), FetchOutcome::Complete);
}

BUNDOR_TEST_MAIN(TestDownload)
#include "tst_download.moc"
