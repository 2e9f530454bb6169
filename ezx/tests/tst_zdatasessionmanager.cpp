// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZDataSessionManager.h"
#include "ztestmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

// connected() passes a non-const reference, which QSignalSpy cannot record.
struct Outcomes {
    // Counts only what is signalled after construction. The lambda captures this object's address,
    // so it must stay in place and not be copied or moved.
    explicit Outcomes(ZDataSessionManager& manager)
        : failed(&manager, &ZDataSessionManager::openFailed)
    {
        QObject::connect(&manager, &ZDataSessionManager::connected,
                         [this](int id, ZLinkInfo& info) {
                             // The link info is copied, because the reference need not outlive the
                             // signal.
                             up.append({id, info});
                         });
    }
    int count() const { return up.size() + failed.size(); }

    QList<QPair<int, ZLinkInfo>> up;
    QSignalSpy failed;
};

// Runs the manager against real shell commands chosen through environment variables. A test sets
// those before it creates its manager, then compares the signals gathered in Outcomes with what
// the commands wrote to their logs.
class TestZDataSessionManager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refusedAtOnce_data();
    void refusedAtOnce();
    void outcome_data();
    void outcome();
    void profileIsOneArgument_data();
    void profileIsOneArgument();
    void linksAreToldApart();
    void closingAnOpeningCancelsIt();
    void closingUnknownIdDoesNothing();
    void profileName_data();
    void profileName();

private:
    // A command that records its arguments in log and exits with status.
    QString recorder(const QString& log, int status) const;
    // A log that does not exist yet reads as empty, so the waiting macros can poll it before the
    // command has started.
    QString readLog(const QString& log) const;
    // Up and down commands that succeed and log what they get to up.log, down.log.
    void recordLinkCommands() const;

    QTemporaryDir dir;
};

// init() and cleanup() clear these around every test and data row, so neither the caller's
// environment nor a previous test leaks in.
static const char* const settings[] = {"EZX_LINK_UP_COMMAND", "EZX_LINK_DOWN_COMMAND",
                                       "EZX_LINK_DELAY_MS", "EZX_DATA_PROFILE"};

void TestZDataSessionManager::init()
{
    QVERIFY(dir.isValid());
    for (const char* name : settings)
        qunsetenv(name);
}

void TestZDataSessionManager::cleanup()
{
    for (const char* name : settings)
        qunsetenv(name);
}

// The quotes keep a script or log path with blanks in one argument. The status follows as the last
// argument.
QString TestZDataSessionManager::recorder(const QString& log, int status) const
{
    return QStringLiteral("/bin/sh \"%1/record-link.sh\" \"%2\" %3")
        .arg(QStringLiteral(EZX_TEST_DATA), dir.filePath(log))
        .arg(status);
}

void TestZDataSessionManager::recordLinkCommands() const
{
    qputenv("EZX_LINK_UP_COMMAND", recorder("up.log", 0).toUtf8());
    qputenv("EZX_LINK_DOWN_COMMAND", recorder("down.log", 0).toUtf8());
    // The temporary directory is shared by all tests, so old logs have to go before exact contents
    // can be compared.
    QFile::remove(dir.filePath("up.log"));
    QFile::remove(dir.filePath("down.log"));
}

QString TestZDataSessionManager::readLog(const QString& log) const
{
    QFile file(dir.filePath(log));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestZDataSessionManager::refusedAtOnce_data()
{
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<QString>("profile");

    QTest::newRow("empty name") << true << QString();
    QTest::newRow("before init") << false << QStringLiteral("Internet");
}

void TestZDataSessionManager::refusedAtOnce()
{
    QFETCH(bool, initialised);
    QFETCH(QString, profile);
    qputenv("EZX_LINK_DELAY_MS", "0");
    ZDataSessionManager manager;
    Outcomes outcomes(manager);
    // The "before init" row skips this, and its refusal comes from the missing init() alone, since
    // its profile name is a usable one.
    if (initialised)
        manager.init(false);

    QVERIFY(manager.openLink(profile) < 0);

    // Nothing may follow a refusal: a good link opened after it is the
    // first and only one to report.
    manager.init(false);
    const int good = manager.openLink(QStringLiteral("Internet"));
    QVERIFY(good >= 0);
    QTRY_COMPARE(outcomes.count(), 1);
    QCOMPARE(outcomes.up.size(), 1);
    // Checking the id, not just the count, shows that the one report belongs to the good link and
    // not to the refused one.
    QCOMPARE(outcomes.up.at(0).first, good);
}

void TestZDataSessionManager::outcome_data()
{
    QTest::addColumn<QString>("upCommand");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("status");

    const int failedCommand = ZDataSessionManager::CommandFailed;
    QTest::newRow("no command, at once") << QString() << 0 << true << 0 << 0;
    QTest::newRow("no command, delayed") << QString() << 300 << true << 0 << 0;
    QTest::newRow("command exits 0") << recorder("up.log", 0) << 0 << true << 0 << 0;
    QTest::newRow("command exits 1") << recorder("up.log", 1) << 0 << false << failedCommand << 1;
    QTest::newRow("command exits 42")
        << recorder("up.log", 42) << 0 << false << failedCommand << 42;
    // "$$" is the shell's own process id, so the command kills itself. The reason is the same as
    // for a non-zero exit, but the status reported is 0.
    QTest::newRow("command killed")
        << QStringLiteral("/bin/sh -c \"kill -9 $$\"") << 0 << false << failedCommand << 0;
    QTest::newRow("missing program") << QStringLiteral("\"%1\"").arg(dir.filePath("missing")) << 0
                                     << false << int(ZDataSessionManager::CommandNotStarted) << 0;
}

void TestZDataSessionManager::outcome()
{
    QFETCH(QString, upCommand);
    QFETCH(int, delayMs);
    QFETCH(bool, up);
    QFETCH(int, reason);
    QFETCH(int, status);
    // For the rows without a command this sets the variable to an empty value, which has to behave
    // like no command at all.
    qputenv("EZX_LINK_UP_COMMAND", upCommand.toUtf8());
    qputenv("EZX_LINK_DELAY_MS", QByteArray::number(delayMs));
    ZDataSessionManager manager;
    manager.init(false);
    Outcomes outcomes(manager);
    QElapsedTimer clock;
    // The clock starts before openLink(), so the measured time covers the whole delay. Only a
    // lower bound is checked, since a busy machine may take longer.
    clock.start();

    const int id = manager.openLink(QStringLiteral("Internet"));
    QVERIFY(id >= 0);
    // The outcome comes from the event loop, never from inside openLink.
    QCOMPARE(outcomes.count(), 0);

    QTRY_COMPARE(outcomes.count(), 1);
    QVERIFY(clock.elapsed() >= delayMs);
    if (up) {
        QCOMPARE(outcomes.up.size(), 1);
        QCOMPARE(outcomes.up.at(0).first, id);
        QCOMPARE(outcomes.up.at(0).second.linkId, id);
        QCOMPARE(outcomes.up.at(0).second.profileName, QStringLiteral("Internet"));
    } else {
        QCOMPARE(outcomes.failed.size(), 1);
        const QList<QVariant> failure = outcomes.failed.at(0);
        QCOMPARE(failure.at(0).toInt(), id);
        QCOMPARE(failure.at(1).toInt(), reason);
        QCOMPARE(failure.at(2).toInt(), status);
        // A failed link is gone: there is nothing to close.
        QVERIFY(!manager.closeLink(id));
    }
}

void TestZDataSessionManager::profileIsOneArgument_data()
{
    QTest::addColumn<QString>("profile");

    QTest::newRow("plain") << QStringLiteral("Internet");
    QTest::newRow("blanks") << QStringLiteral("  My GPRS net ");
    QTest::newRow("quotes") << QStringLiteral("it's \"mine\"");
    // All three %1 are replaced by the same path. If a shell ever interpreted the name, the
    // command substitution, the second command or the backticks would create that file.
    QTest::newRow("shell")
        << QStringLiteral("$(touch %1);touch %1`touch %1`").arg(dir.filePath("injected"));
}

void TestZDataSessionManager::profileIsOneArgument()
{
    QFETCH(QString, profile);
    recordLinkCommands();
    ZDataSessionManager manager;
    manager.init(false);
    Outcomes outcomes(manager);

    const int id = manager.openLink(profile);
    QTRY_COMPARE(outcomes.up.size(), 1);
    // The expected line is the link id, then the profile in brackets, which make leading and
    // trailing blanks count: "0:[  My GPRS net ]".
    QCOMPARE(readLog("up.log"), QStringLiteral("0:[") + profile + QStringLiteral("]\n"));
    QVERIFY(readLog("down.log").isEmpty());

    QVERIFY(manager.closeLink(id));
    QTRY_COMPARE(readLog("down.log"), QStringLiteral("0:[") + profile + QStringLiteral("]\n"));
    // Checked only after both commands have logged, so it covers the down command as well as the
    // up command.
    QVERIFY(!QFile::exists(dir.filePath("injected")));
    // Closed is closed.
    QVERIFY(!manager.closeLink(id));
}

void TestZDataSessionManager::linksAreToldApart()
{
    recordLinkCommands();
    ZDataSessionManager manager;
    manager.init(false);
    Outcomes outcomes(manager);

    const int first = manager.openLink(QStringLiteral("Internet"));
    // The same profile is opened twice on purpose: only the ids 0 and 1 can tell the links apart.
    const int second = manager.openLink(QStringLiteral("Internet"));
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QTRY_COMPARE(outcomes.up.size(), 2);
    QStringList started = readLog("up.log").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Both up commands may run at the same time and log in either order, so the lines are sorted
    // before they are compared.
    started.sort();
    QCOMPARE(started, QStringList({"0:[Internet]", "1:[Internet]"}));

    QVERIFY(manager.closeLink(second));
    // Waiting for this line before closing the other link fixes the order in the log, so the next
    // comparison needs no sorting.
    QTRY_COMPARE(readLog("down.log"), QStringLiteral("1:[Internet]\n"));
    QVERIFY(manager.closeLink(first));
    QTRY_COMPARE(readLog("down.log"), QStringLiteral("1:[Internet]\n0:[Internet]\n"));
}

void TestZDataSessionManager::closingAnOpeningCancelsIt()
{
    // The sleep is a child of the shell, which waits for it.
    const QString child = dir.filePath("child.pid");
    QFile::remove(child);
    // "$!" is the process id of the sleep, saved for the check at the end. The wait keeps the
    // shell running, so the link is still opening when it is closed.
    qputenv("EZX_LINK_UP_COMMAND",
            ("/bin/sh -c \"sleep 30 & echo $! > " + child + "; wait\"").toUtf8());
    qputenv("EZX_LINK_DOWN_COMMAND", recorder("down.log", 0).toUtf8());
    QFile::remove(dir.filePath("down.log"));
    ZDataSessionManager manager;
    manager.init(false);
    Outcomes outcomes(manager);

    const int id = manager.openLink(QStringLiteral("Internet"));
    // The running command is found as a QProcess child of the manager, which shows that opening
    // has begun.
    QTRY_COMPARE(manager.findChildren<QProcess*>().size(), 1);
    QTRY_VERIFY(!readLog("child.pid").isEmpty());
    // Read after the file has content. The final kill() with signal 0 sends nothing; it only asks
    // whether this process still exists.
    const pid_t sleeper = readLog("child.pid").trimmed().toInt();
    QVERIFY(sleeper > 0);
    QVERIFY(manager.closeLink(id));

    // The down command runs even though the link never came up.
    QTRY_COMPARE(readLog("down.log"), QStringLiteral("0:[Internet]\n"));
    // The up command is killed and gone without a word about the link.
    QTRY_VERIFY(manager.findChildren<QProcess*>().isEmpty());
    // Checked once the process object is gone, so its end has been handled without either signal
    // being sent.
    QCOMPARE(outcomes.count(), 0);
    // What it started goes with it: nothing keeps CTest waiting.
    QTRY_VERIFY(kill(sleeper, 0) != 0);
}

void TestZDataSessionManager::closingUnknownIdDoesNothing()
{
    qputenv("EZX_LINK_DOWN_COMMAND", recorder("down.log", 0).toUtf8());
    QFile::remove(dir.filePath("down.log"));
    ZDataSessionManager manager;
    manager.init(false);

    // No link was opened, so neither a negative id nor a plausible one may match, and neither may
    // start the down command.
    QVERIFY(!manager.closeLink(-1));
    QVERIFY(!manager.closeLink(7));
    QVERIFY(!QFile::exists(dir.filePath("down.log")));
}

void TestZDataSessionManager::profileName_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // An unset variable gives the default name, while one set to nothing gives no name and a false
    // result. The separate flag is needed because both rows carry an empty value.
    QTest::newRow("unset") << false << QString() << QStringLiteral("Internet");
    QTest::newRow("set") << true << QStringLiteral("Work GPRS") << QStringLiteral("Work GPRS");
    QTest::newRow("set but empty") << true << QString() << QString();
}

void TestZDataSessionManager::profileName()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    if (set)
        qputenv("EZX_DATA_PROFILE", value.toUtf8());

    QString name;
    QCOMPARE(getProfileNamebySelect(name), !expected.isEmpty());
    QCOMPARE(name, expected);
}

ZTEST_MAIN(TestZDataSessionManager)
#include "tst_zdatasessionmanager.moc"
