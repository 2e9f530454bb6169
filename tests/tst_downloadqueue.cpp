// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/commandTemplate.h"
#include "engine/downloadQueue.h"
#include "engine/queueFile.h"
#include "format/programLayout.h"
#include "testFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The download queue with the tests' own fetch command (data/fetch.sh,
// whose URL says how the download goes) and an installer that takes its
// time; both write what they do to one log, in order.
class TestDownloadQueue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void oneAtATimeInOrder();
    void cancel_data();
    void cancel();
    void endedForgottenOnceSeen();
    void keptAcrossRuns();
    void quitTakesTheInstallersOutcome();
    void goesOnNextStart_data();
    void goesOnNextStart();
    void fetchedFileAfterRestart_data();
    void fetchedFileAfterRestart();
    void stateFileRoundTrip();
    void stateFileSkipsBadLines_data();
    void stateFileSkipsBadLines();

private:
    QueuedPackage package(const QString& name, const QString& how) const;
    QStringList log() const;
    /// Waits until every entry of queue has ended.
    static bool allEnded(const DownloadQueue& queue);

    // Shared by all tests; init() empties the program folder inside it before each one.
    QTemporaryDir dir;
    QString progDir;
    QString logPath;
    // Filled once by initTestCase(). A test that needs another command changes a copy, as
    // goesOnNextStart() does, so that the tests after it keep these.
    Settings settings;
};

// Goes into each package's record and is what resume() and the installed records are matched by.
// The fetch command gets its URL from package() instead.
static const QString server = QStringLiteral("http://127.0.0.1:9/");
// Sixteen digits four times make 64, the length of a SHA-256 in hex. It serves where only the form
// of a hash counts.
static const QString hash = QStringLiteral("0123456789abcdef").repeated(4);

void TestDownloadQueue::initTestCase()
{
    // The trailing slash belongs to the value: ProgramLayout is handed the folder in this form
    // throughout. The log lies beside the folder, not in it, so init() has to remove it
    // separately.
    progDir = dir.path() + QStringLiteral("/prog/");
    logPath = dir.filePath(QStringLiteral("log"));
    const QString log = shellQuote(logPath);
    const QString fetch = shellQuote(QStringLiteral(BUNDOR_TEST_DATA "/fetch.sh"));
    // The script's status is saved in s because the echo after it would replace $?, and a failed
    // download would then end with status 0. %2 is the URL, so a "brief" download logs "fetch
    // brief" and "fetched brief".
    settings.fetchLine = QStringLiteral("echo fetch %2 >> ") + log + QStringLiteral("; sh ") +
                         fetch + QStringLiteral(" %1 %2; s=$?; echo fetched %2 >> ") + log +
                         QStringLiteral("; exit $s");
    // The sleep holds the installer open for 0.2 s, so that a second one started too early would
    // log its line between these two, and a test can catch the queue while it is installing.
    settings.installerLine = QStringLiteral("echo install %1 >> ") + log +
                             QStringLiteral("; sleep 0.2; echo installed %1 >> ") + log;
}

// QtTest runs this before every test function and every data row. Without it a row would find the
// queue, records and log lines that the row before it left.
void TestDownloadQueue::init()
{
    QDir(progDir).removeRecursively();
    QDir().mkpath(progDir);
    QFile::remove(logPath);
}

// Builds a package whose only URL is how, the word that tells fetch.sh what to do. Name "a" gives
// the file a/a.mpkg below the cache root. No hash or size is set; a test that needs them fills
// them in.
QueuedPackage TestDownloadQueue::package(const QString& name, const QString& how) const
{
    QueuedPackage queued;
    queued.facts.cacheRoot = ProgramLayout::cacheRoot(progDir);
    queued.facts.package = name + QStringLiteral("/") + name + QStringLiteral(".mpkg");
    queued.facts.urls = QStringList{how};
    // The values go in by position, and several neighbours are strings, so a change in the order
    // of InstalledPackage's fields could shift them without an error.
    queued.record = InstalledPackage{server,    QString(),   name,     QStringLiteral("1.0"),
                                     QString(), QDateTime(), QString()};
    return queued;
}

// Returns the log's lines with package paths cut to their first folder: "install <cache
// root>a/a.mpkg" loses the cache root, then everything from the slash on, and leaves "install a".
// Fetch lines hold no slash and stay as they are.
QStringList TestDownloadQueue::log() const
{
    QFile file(logPath);
    // No log means that no command ran, which the row "installing, recorded" expects; it compares
    // equal to an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The newline that ends the last line makes split() return an empty string after it.
    lines.removeAll(QString());
    // Packages by their name alone.
    for (QString& line : lines)
        line.remove(ProgramLayout::cacheRoot(progDir))
            .replace(QRegularExpression("/.*"), QString());
    return lines;
}

// Also true of an empty queue, so a test that expects entries has to check their number or state
// as well.
bool TestDownloadQueue::allEnded(const DownloadQueue& queue)
{
    for (const DownloadQueue::Entry& entry : queue.entries())
        if (!DownloadQueue::hasEnded(entry.state))
            return false;
    return true;
}

void TestDownloadQueue::oneAtATimeInOrder()
{
    // Declared before the queue, and so destroyed after it: the queue enters what it installs in
    // this very object.
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    DownloadQueue queue(settings, installed);
    for (const char* name : {"a", "b", "c"})
        queue.append(package(QString::fromLatin1(name), QStringLiteral("brief")));
    // The wait runs the event loop, which the queue needs to learn that a command has finished.
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
    // Downloads never overlap, nor do installers; each package in turn.
    QStringList downloads;
    QStringList installs;
    // The prefix "fetch" takes in "fetched" too. The two kinds are compared apart because a
    // download may run beside the installer of an earlier package, so their order among each other
    // is not fixed.
    for (const QString& line : log())
        (line.startsWith(QLatin1String("fetch")) ? downloads : installs) << line;
    QCOMPARE(downloads, (QStringList{"fetch brief", "fetched brief", "fetch brief", "fetched brief",
                                     "fetch brief", "fetched brief"}));
    QCOMPARE(installs, (QStringList{"install a", "installed a", "install b", "installed b",
                                    "install c", "installed c"}));
    for (const DownloadQueue::Entry& entry : queue.entries())
        QCOMPARE(entry.state, DownloadQueue::State::Installed);
    QCOMPARE(installed.namesIn(server, QString()), (QSet<QString>{"a", "b", "c"}));
    // The cache keeps the package of the last install alone.
    const QString cache = ProgramLayout::cacheRoot(progDir);
    // Each record keeps the file its installer was handed, for Remove.
    QCOMPARE(installed.find(server, QStringLiteral("/a/"))->file,
             cache + QStringLiteral("a/a.mpkg"));
    // The record just checked still names this file: the path is kept although the file itself is
    // gone.
    QVERIFY(!QFile::exists(cache + QStringLiteral("a/a.mpkg")));
    QVERIFY(!QFile::exists(cache + QStringLiteral("b/b.mpkg")));
    QVERIFY(QFile::exists(cache + QStringLiteral("c/c.mpkg")));
}

void TestDownloadQueue::cancel_data()
{
    QTest::addColumn<int>("cancelled"); // the entry cancelled: 0 running, 1 waiting
    QTest::addColumn<QStringList>("installs");
    // The installs expected are those of the package that was not cancelled; the cancelled one
    // must never reach the installer.
    QTest::newRow("running") << 0 << QStringList{"install b", "installed b"};
    QTest::newRow("waiting") << 1 << QStringList{"install a", "installed a"};
}

void TestDownloadQueue::cancel()
{
    QFETCH(int, cancelled);
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    DownloadQueue queue(settings, installed);
    // "a" stalls until cancelled when it is the one cancelled.
    const int first = queue.append(package(
        QStringLiteral("a"), cancelled == 0 ? QStringLiteral("stall") : QStringLiteral("brief")));
    const int second = queue.append(package(QStringLiteral("b"), QStringLiteral("brief")));
    // No event loop has run since append(), so the first download has to be started, and its state
    // set, within append() itself.
    QCOMPARE(queue.entry(first)->state, DownloadQueue::State::Downloading);
    QCOMPARE(queue.entry(second)->state, DownloadQueue::State::Waiting);
    // Wait for the first bytes, so that the cancel hits a download that has something on disk to
    // clean up.
    if (cancelled == 0)
        QTRY_VERIFY_WITH_TIMEOUT(queue.entry(first)->received > 0, 10000);
    QSignalSpy ended(&queue, &DownloadQueue::ended);
    queue.cancel(cancelled == 0 ? first : second);
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
    QCOMPARE(queue.entry(cancelled == 0 ? first : second)->state, DownloadQueue::State::Cancelled);
    QCOMPARE(queue.entry(cancelled == 0 ? second : first)->state, DownloadQueue::State::Installed);
    // One signal for each entry: a cancelled one is reported as ended just like an installed one.
    QCOMPARE(ended.count(), 2);
    QFETCH(QStringList, installs);
    // "^install" matches "installed" as well. The fetch lines are left out, as they differ between
    // the rows.
    QCOMPARE(log().filter(QRegularExpression("^install")), installs);
    // Nothing of the cancelled package is left.
    const QString cut = ProgramLayout::cacheRoot(progDir) + QStringLiteral("a/a.mpkg");
    // Checked only when "a" was the one cancelled. In the other row it was installed, and the
    // cache may keep its file.
    if (cancelled == 0)
        QVERIFY(!QFile::exists(cut) && !QFile::exists(cut + QStringLiteral(".part")));
}

void TestDownloadQueue::endedForgottenOnceSeen()
{
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    DownloadQueue queue(settings, installed);
    const int first = queue.append(package(QStringLiteral("a"), QStringLiteral("brief")));
    const int second = queue.append(package(QStringLiteral("b"), QStringLiteral("stall")));
    const int third = queue.append(package(QStringLiteral("c"), QStringLiteral("brief")));
    // From here on the three entries cover the three cases: "a" has ended, "b" is running, and "c"
    // waits because "b" never finishes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(queue.entry(second)->received > 0 &&
                                 queue.entry(first)->state == DownloadQueue::State::Installed,
                             10000);
    const auto names = [&queue] {
        QStringList listed;
        for (const DownloadQueue::Entry& entry : queue.entries())
            listed << entry.package.record.name;
        return listed;
    };
    // Not seen ended yet: every entry stays.
    queue.forgetSeen();
    QCOMPARE(names(), (QStringList{"a", "b", "c"}));
    // Seen: the ended one goes, the running and the waiting one stay.
    queue.markEndedSeen();
    queue.forgetSeen();
    QCOMPARE(names(), (QStringList{"b", "c"}));
    // An entry that ends after it was seen running stays until seen ended.
    queue.cancel(second);
    // Cancelling "b" frees the queue for "c", which is fetched and installed. Both have now ended,
    // but after the last markEndedSeen(), so the next forgetSeen() must leave them.
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
    queue.forgetSeen();
    QCOMPARE(names(), (QStringList{"b", "c"}));
    queue.markEndedSeen();
    queue.forgetSeen();
    QVERIFY(queue.entries().isEmpty());
    // The id of a forgotten entry finds nothing: entry() returns null, so an id kept from earlier
    // has to be checked before use.
    QVERIFY(!queue.entry(first) && !queue.entry(third));
}

void TestDownloadQueue::keptAcrossRuns()
{
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    {
        // With progDir given, the queue keeps its entries in the file ProgramLayout::queueState()
        // names. The end of this block destroys the queue and stands for the end of a run.
        DownloadQueue queue(settings, installed, progDir);
        queue.append(package(QStringLiteral("a"), QStringLiteral("stall")));
        queue.append(package(QStringLiteral("b"), QStringLiteral("brief")));
        // Lets the run end in the middle of a download, which the next run has to list as waiting
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(queue.entries().first().received > 0, 10000);
    }
    // The next run lists both as waiting, and starts them once resumed.
    DownloadQueue queue(settings, installed, progDir);
    QCOMPARE(queue.entries().size(), 2);
    QCOMPARE(queue.entries().at(0).package.record.name, QStringLiteral("a"));
    QCOMPARE(queue.entries().at(1).package.record.name, QStringLiteral("b"));
    // Reading the kept entries starts nothing: until resume() the queue is idle and claims no work
    // for a next start.
    QVERIFY(!queue.isActive() && !queue.goesOnNextStart());
    // Only the server the packages were queued from sets them going; with another one they stay as
    // they are.
    queue.resume(QStringLiteral("http://elsewhere/"));
    QVERIFY(!queue.isActive() && !queue.goesOnNextStart());
    queue.resume(server);
    QCOMPARE(queue.entries().at(0).state, DownloadQueue::State::Downloading);
    // "a" would stall again, so it is cancelled to let "b" through. The id is asked of this queue,
    // not remembered from the one before.
    queue.cancel(queue.entries().at(0).id);
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
    QCOMPARE(queue.entries().at(1).state, DownloadQueue::State::Installed);
    // Ended, nothing is kept.
    QCOMPARE(DownloadQueue(settings, installed, progDir).entries().size(), 0);
}

// Quitting waits for the installer that runs and takes its outcome; the
// package queued behind it stays queued, unstarted.
void TestDownloadQueue::quitTakesTheInstallersOutcome()
{
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    {
        DownloadQueue queue(settings, installed, progDir);
        const int first = queue.append(package(QStringLiteral("a"), QStringLiteral("brief")));
        queue.append(package(QStringLiteral("b"), QStringLiteral("stall")));
        QTRY_COMPARE_WITH_TIMEOUT(queue.entry(first)->state, DownloadQueue::State::Installing,
                                  10000);
        // Made only now, so that it counts nothing but what halt() itself sends.
        QSignalSpy told(&queue, &DownloadQueue::ended);
        // The state is read straight after this, with no event loop between, so halt() must return
        // only once the installer has finished and its outcome is entered. It does so without
        // sending ended().
        queue.halt();
        QCOMPARE(queue.entry(first)->state, DownloadQueue::State::Installed);
        QCOMPARE(told.count(), 0);
    }
    QVERIFY(installed.find(server, QStringLiteral("/a/")));
    // "a" is no longer in the file, as its outcome is known. "b" comes back as Waiting, whatever
    // its download had reached.
    const DownloadQueue again(settings, installed, progDir);
    QCOMPARE(again.entries().size(), 1);
    QCOMPARE(again.entries().first().package.record.name, QStringLiteral("b"));
    QCOMPARE(again.entries().first().state, DownloadQueue::State::Waiting);
}

void TestDownloadQueue::goesOnNextStart_data()
{
    QTest::addColumn<QStringList>("downloads"); // how each package queued downloads
    QTest::addColumn<int>("last");              // the state its last one is asked in
    QTest::addColumn<bool>("goesOn");
    using State = DownloadQueue::State;
    QTest::newRow("downloading") << QStringList{"stall"} << int(State::Downloading) << true;
    QTest::newRow("waiting") << QStringList{"stall", "brief"} << int(State::Waiting) << true;
    QTest::newRow("an installer alone") << QStringList{"brief"} << int(State::Installing) << false;
    // The first installer is held at the gate, so the second package is downloaded meanwhile and
    // stops at Fetched.
    QTest::newRow("fetched behind an installer")
        << QStringList{"brief", "brief"} << int(State::Fetched) << true;
}

// What quitting leaves to the next start: not an installer that runs, which
// the quit waits for.
void TestDownloadQueue::goesOnNextStart()
{
    QFETCH(QStringList, downloads);
    QFETCH(int, last);
    const QString gate = dir.filePath(QStringLiteral("gate"));
    // The gate lies outside progDir, so init() leaves it. The one made at the end of the row
    // before would let this row's installer through at once.
    QFile::remove(gate);
    Settings gated = settings;
    // The installer looks for the gate every 0.05 s and ends only when it exists. Installing and
    // Fetched thus last until the test has looked, however slow the machine is.
    gated.installerLine = QStringLiteral("while [ ! -e ") + shellQuote(gate) +
                          QStringLiteral(" ]; do sleep 0.05; done");
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    DownloadQueue queue(gated, installed);
    QList<int> ids;
    for (const QString& how : downloads)
        ids << queue.append(package(QString::number(ids.size()), how));
    QTRY_COMPARE_WITH_TIMEOUT(int(queue.entry(ids.last())->state), last, 10000);
    QTEST(queue.goesOnNextStart(), "goesOn");
    // isActive keeps counting the installer.
    QVERIFY(queue.isActive());
    // It takes both steps to end every row: cancelling stops a download that stalls, and the gate
    // lets a held installer leave its loop.
    for (const int id : ids)
        queue.cancel(id);
    QVERIFY(writeFile(gate, QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
}

void TestDownloadQueue::fetchedFileAfterRestart_data()
{
    QTest::addColumn<int>("state");        // how far it had got, a DownloadQueue::State
    QTest::addColumn<QByteArray>("file");  // the package file left, "" none
    QTest::addColumn<QString>("recorded"); // the version installed, "" none
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("name"); // the package's, and its folder's
    const QByteArray whole("whole\n"); // what the fetch brings
    const QStringList install{"install a", "installed a"};
    const QStringList fetchAndInstall = QStringList{"fetch brief", "fetched brief"} + install;
    const int installing = int(DownloadQueue::State::Installing);
    // The file left has the expected hash, so it goes to the installer again with no download.
    QTest::newRow("installing, file kept") << installing << whole << "" << install << "a";
    QTest::newRow("installing, file gone")
        << installing << QByteArray() << "" << fetchAndInstall << "a";
    // "whale\n" is six bytes long like "whole\n", so only the hash can tell that the file has
    // changed.
    QTest::newRow("installing, file changed")
        << installing << QByteArray("whale\n") << "" << fetchAndInstall << "a";
    // The version being installed is already recorded, so the installer had done its work: nothing
    // runs, and the entry goes.
    QTest::newRow("installing, recorded") << installing << whole << "1.0" << QStringList() << "a";
    // 0.9 is not the 1.0 in the queue, so this record does not show that the interrupted install
    // succeeded.
    QTest::newRow("installing, an older one recorded")
        << installing << whole << "0.9" << install << "a";
    // Never run: the record is of an earlier install.
    QTest::newRow("fetched, recorded")
        << int(DownloadQueue::State::Fetched) << whole << "1.0" << install << "a";
    // Its file at its plain stand-in, where the installer was handed it.
    const QStringList standIn{"install .plain", "installed .plain"};
    QTest::newRow("installing, file kept, a name not plain")
        << installing << whole << "" << standIn << "a b";
    QTest::newRow("installing, file gone, a name not plain")
        << installing << QByteArray() << "" << QStringList{"fetch brief", "fetched brief"} + standIn
        << "a b";
}

// A package fetched, or whose installer ran when Bundor was killed: that one
// installs again only when asked.
void TestDownloadQueue::fetchedFileAfterRestart()
{
    // Writes by hand what a killed run would leave (package file, install record and queue file),
    // then starts a queue on it and follows it to the end. No process has to be killed for this.
    QFETCH(int, state);
    QFETCH(QByteArray, file);
    QFETCH(QString, recorded);
    QFETCH(QStringList, steps);
    QFETCH(QString, name);
    QueuedPackage queued = package(name, QStringLiteral("brief"));
    // The hash of what the fetch brings, so that a fresh download passes the check as well as a
    // file kept whole.
    queued.facts.sha256 = QString::fromLatin1(
        QCryptographicHash::hash("whole\n", QCryptographicHash::Sha256).toHex());
    queued.record.sha256 = *queued.facts.sha256;
    const QString path = packageFile(queued.facts);
    // Nothing has been downloaded since init() emptied the folder, so the package's own folder has
    // to be made first.
    if (!file.isEmpty())
        QVERIFY(QDir().mkpath(QFileInfo(path).path()) && writeFile(path, file));
    InstalledPackages installed(ProgramLayout::installedState(progDir));
    if (!recorded.isEmpty()) {
        InstalledPackage record = queued.record;
        record.version = recorded;
        record.installed = QDateTime::currentDateTimeUtc();
        QVERIFY(installed.record(record));
    }
    const QString stateFile = ProgramLayout::queueState(progDir);
    // Must come before the queue is made, as the constructor is where the kept entries are read.
    QVERIFY(QueueFile::write(stateFile, {{queued, DownloadQueue::State(state)}}));

    DownloadQueue queue(settings, installed, progDir);
    // Its installer running, the entry is kept as installing.
    std::optional<DownloadQueue::State> keptWhileInstalling;
    // Reads the state file at the very moment an entry is reported as installing. The optional
    // stays empty if that never happens, and the comparison at the end then fails. value(0) gives
    // a default entry, not a crash, if the file lists nothing.
    connect(&queue, &DownloadQueue::changed, this, [&](int id) {
        if (queue.entry(id)->state == DownloadQueue::State::Installing)
            keptWhileInstalling = QueueFile::read(stateFile, progDir).value(0).state;
    });
    queue.resume(server);
    if (DownloadQueue::State(state) == DownloadQueue::State::Installing && !steps.isEmpty()) {
        // Its installer's outcome unseen, it waits for the user, whatever resumes.
        const int id = queue.entries().first().id;
        QCOMPARE(queue.entry(id)->state, DownloadQueue::State::Interrupted);
        QVERIFY(!queue.isActive() && !queue.goesOnNextStart());
        QVERIFY(queue.mayCancel(id));
        // Interrupted is a state of the running queue only. The file goes on saying Installing, so
        // another restart at this point would come to the same question.
        QCOMPARE(QueueFile::read(stateFile, progDir).value(0).state,
                 DownloadQueue::State::Installing);
        // Depending on the row this installs the file that was kept, or fetches it again first
        // when it is gone or changed.
        queue.installAgain(id);
    }
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
    QCOMPARE(log(), steps);
    // The row whose install was already recorded: the entry is dropped without being listed as
    // ended, and a queue with nothing left to keep has no state file.
    if (steps.isEmpty()) {
        QVERIFY(queue.entries().isEmpty());
        QVERIFY(!QFile::exists(stateFile));
        return;
    }
    QCOMPARE(queue.entries().size(), 1);
    QCOMPARE(queue.entries().first().state, DownloadQueue::State::Installed);
    QCOMPARE(keptWhileInstalling, DownloadQueue::State::Installing);
    // The record now holds the queue's version, also in the row that began with 0.9.
    QCOMPARE(installed.find(server, QLatin1Char('/') + name + QLatin1Char('/'))->version,
             QStringLiteral("1.0"));
}

void TestDownloadQueue::stateFileRoundTrip()
{
    // A tab is what separates the fields of a line, so this name, which is also in the package
    // path, survives only if it is escaped on writing and restored on reading.
    QueuedPackage signedOne = package(QStringLiteral("a\tb"), QStringLiteral("http://x/a"));
    signedOne.facts.urls << QStringLiteral("http://mirror/a");
    signedOne.facts.sha256 = hash;
    signedOne.facts.bytes = 1234;
    signedOne.facts.signedFile = SumEntry{hash.toLatin1(), 1234, QString()};
    signedOne.record.sha256 = hash;
    signedOne.record.sumHash = hash;
    signedOne.record.folder = QStringLiteral("games/arcade");
    // Has no hash, size, signed file or folder, so the round trip also shows that what is absent
    // stays absent and does not come back as an empty or zero value.
    const QueuedPackage plain = package(QStringLiteral("c"), QStringLiteral("http://x/c"));
    const QString path = ProgramLayout::queueState(progDir);
    QVERIFY(QueueFile::write(path, {{signedOne, DownloadQueue::State::Installing},
                                    {plain, DownloadQueue::State::Waiting}}));
    QList<QueuedPackage> read;
    QList<DownloadQueue::State> states;
    // The cache root is handed in because a line holds the package path relative to it.
    for (const KeptPackage& kept : QueueFile::read(path, signedOne.facts.cacheRoot)) {
        read << kept.package;
        states << kept.state;
    }
    // Comparing the states first also proves that there are two entries, which the at() calls
    // below rely on.
    QCOMPARE(states, (QList<DownloadQueue::State>{DownloadQueue::State::Installing,
                                                  DownloadQueue::State::Waiting}));
    for (int i = 0; i < 2; ++i) {
        const QueuedPackage& expected = i == 0 ? signedOne : plain;
        QCOMPARE(read.at(i).facts.package, expected.facts.package);
        QCOMPARE(read.at(i).facts.urls, expected.facts.urls);
        QCOMPARE(read.at(i).facts.sha256, expected.facts.sha256);
        QCOMPARE(read.at(i).facts.bytes, expected.facts.bytes);
        QCOMPARE(read.at(i).facts.signedFile.has_value(), expected.facts.signedFile.has_value());
        QCOMPARE(read.at(i).record.server, expected.record.server);
        QCOMPARE(read.at(i).record.folder, expected.record.folder);
        QCOMPARE(read.at(i).record.name, expected.record.name);
        QCOMPARE(read.at(i).record.version, expected.record.version);
        QCOMPARE(read.at(i).record.sumHash, expected.record.sumHash);
    }
    QCOMPARE(read.at(0).facts.signedFile->size, 1234);
    QCOMPARE(read.at(0).facts.signedFile->sha256, hash.toLatin1());
}

// Each line is meant to break one rule. The fields are split by tabs: server, folder, name and
// version, then hashes, package path, sizes and the signed file's hash, with the URL last.
void TestDownloadQueue::stateFileSkipsBadLines_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray h = hash.toLatin1();
    QTest::newRow("no URL") << QByteArray("http://s/\t\tgame\t1\t\t\tgame/g.mpkg\t\t\t\n");
    QTest::newRow("no server") << QByteArray("\t\tgame\t1\t\t\tgame/g.mpkg\t\t\t\tu\n");
    QTest::newRow("above the cache")
        << QByteArray("http://s/\t\tgame\t1\t\t\t../g.mpkg\t\t\t\tu\n");
    QTest::newRow("bytes not a size")
        << QByteArray("http://s/\t\tgame\t1\t\t\tgame/g.mpkg\t-5\t\t\tu\n");
    QTest::newRow("signed size without its hash")
        << QByteArray("http://s/\t\tgame\t1\t\t\tgame/g.mpkg\t\t5\t\tu\n");
    QTest::newRow("a hash that is not one")
        << QByteArray("http://s/\t\tgame\t1\tzz\t\tgame/g.mpkg\t\t\t\tu\n");
    // The C++ literal "\\q" puts a backslash and a q into the folder field, which is no escape the
    // reader accepts.
    QTest::newRow("bad escape") << QByteArray(
        "http://s/\t\\q\tgame\t1\t\t\tgame/g.mpkg\t\t\t\tu\n");
    // The byte 0xff occurs nowhere in valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray(
        "http://s/\t\xff\tgame\t1\t\t\tgame/g.mpkg\t\t\t\tu\n");
    // A tab at the start puts a state before the usual fields; lines without one, such as the good
    // line below, start with the server.
    QTest::newRow("a state unknown")
        << QByteArray("\tdone\thttp://s/\t\tgame\t1\t\t\tgame/g.mpkg\t\t\t\tu\n");
    QTest::newRow("a state alone") << QByteArray("\tinstalling\n");
    // The URL alone fills MaxLineBytes, so the fields before it take the line past the limit. They
    // are valid, the signed size having its hash, which leaves the length as the only reason to
    // skip it.
    QTest::newRow("too long") << "http://s/\t\tgame\t1\t\t\tgame/g.mpkg\t\t5\t" + h + "\t" +
                                     QByteArray(QueueFile::MaxLineBytes, 'u') + "\n";
}

void TestDownloadQueue::stateFileSkipsBadLines()
{
    QFETCH(QByteArray, line);
    const QByteArray good = "http://s/\t\tgood\t1\t\t\tgood/g.mpkg\t\t\t\thttp://s/good/g.mpkg\n";
    const QString path = ProgramLayout::queueState(progDir);
    // The bad line stands between two good ones, so a reader that stopped at it would return one
    // entry, and one that accepted it three.
    QVERIFY(writeFile(path, good + line + good));
    const QList<KeptPackage> read = QueueFile::read(path, progDir);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).package.record.name, QStringLiteral("good"));
}

// Makes a QCoreApplication, whose event loop the queue's processes and signals need, but asks for
// no display.
QTEST_GUILESS_MAIN(TestDownloadQueue)
#include "tst_downloadqueue.moc"
