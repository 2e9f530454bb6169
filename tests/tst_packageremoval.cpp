// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/commandTemplate.h"
#include "engine/packageRemoval.h"
#include "engine/settings.h"
#include "testFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// RemoveLine on an installed package's file: the record goes only when the
// command exits with status 0, and only a record that knows its file may go.
class TestPackageRemoval : public QObject {
    Q_OBJECT
private slots:
    void init();
    void ended_data();
    void ended();
    void notOffered();
    void haltTakesTheOutcome();

private:
    /// The log of the files the command was run on.
    QString calls() const;

    QTemporaryDir dir;
    QString state;
    QString logPath;
    InstalledPackage record;
};

static const QString server = QStringLiteral("http://example.org/");
static const QString packageDir = QStringLiteral("games/chess/");

// Runs before each test and each data row. The directory is one for the whole run, so the files of
// the row before are deleted here, or its record and log line would be counted again.
void TestPackageRemoval::init()
{
    state = dir.filePath(QStringLiteral("installed.state"));
    logPath = dir.filePath(QStringLiteral("removed"));
    QFile::remove(state);
    QFile::remove(logPath);
    record = {
        server,    QStringLiteral("games"),        QStringLiteral("chess"), QStringLiteral("1.0"),
        QString(), QDateTime::currentDateTimeUtc()};
    // A blank, a quote and a dollar sign in the name: the log shows it unchanged only if %1 was
    // quoted for the shell. The file itself is not created, as the commands just print its name.
    record.file = dir.filePath(QStringLiteral("cache/games/chess/it's a $file.mpkg"));
}

// A missing log reads as an empty string, so a command that did not run shows as a failed
// comparison.
QString TestPackageRemoval::calls() const
{
    QFile log(logPath);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TestPackageRemoval::ended_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<bool>("removed");
    QTest::newRow("status 0") << "exit 0" << true;
    QTest::newRow("status 1") << "exit 1" << false;
    // $$ is the shell's own process number, so the shell dies by a signal and leaves no exit
    // status.
    QTest::newRow("killed") << "kill -9 $$" << false;
}

void TestPackageRemoval::ended()
{
    QFETCH(QString, exit);
    QFETCH(bool, removed);
    Settings settings;
    // The name is logged before the row's ending runs, so calls() expects it in the failing rows
    // too.
    settings.removeLine =
        QStringLiteral("printf '%s\\n' %1 >> ") + shellQuote(logPath) + QStringLiteral("; ") + exit;
    InstalledPackages installed(state);
    QVERIFY(installed.record(record));
    PackageRemoval removal(settings, installed);
    QVERIFY(removal.isOffered());
    QVERIFY(removal.mayRemove(installed.records().first()));
    QSignalSpy ended(&removal, &PackageRemoval::ended);
    if (!removed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(": the remove command ended with "));
    QVERIFY(removal.start(installed.records().first()));
    // One at a time.
    QVERIFY(!removal.mayRemove(installed.records().first()));
    QVERIFY(ended.wait(10000));
    QCOMPARE(ended.first().first().toBool(), removed);
    QCOMPARE(calls(), record.file + QLatin1Char('\n'));
    // First the list in memory, then a new one read from the state file: the outcome must have
    // reached both.
    QCOMPARE(installed.find(server, packageDir).has_value(), !removed);
    QCOMPARE(InstalledPackages(state).find(server, packageDir).has_value(), !removed);
    // Ended, the next may run.
    QVERIFY(removal.mayRemove(record));
}

void TestPackageRemoval::notOffered()
{
    Settings settings;
    InstalledPackages installed(state);
    // Without RemoveLine, none is offered; an earlier Bundor's record knows no file.
    QVERIFY(!PackageRemoval(settings, installed).isOffered());
    QVERIFY(!PackageRemoval(settings, installed).mayRemove(record));
    settings.removeLine = QStringLiteral("touch ") + shellQuote(logPath);
    PackageRemoval removal(settings, installed);
    // Only the file differs from the record that ended() removes, so the empty file is what the
    // refusal rests on.
    InstalledPackage earlier = record;
    earlier.file.clear();
    QVERIFY(!removal.mayRemove(earlier));
    QVERIFY(!removal.start(earlier));
    // A command started in spite of the refusal needs time to touch the log; checked at once, its
    // absence would prove nothing.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(logPath));
}

void TestPackageRemoval::haltTakesTheOutcome()
{
    Settings settings;
    // The sleep keeps the command running when halt() is called. The log line checked right after
    // it is there only if halt() waited for the end.
    settings.removeLine = QStringLiteral("sleep 0.3; printf '%s\\n' %1 >> ") + shellQuote(logPath);
    InstalledPackages installed(state);
    QVERIFY(installed.record(record));
    PackageRemoval removal(settings, installed);
    QSignalSpy ended(&removal, &PackageRemoval::ended);
    QVERIFY(removal.start(record));
    removal.halt();
    QCOMPARE(calls(), record.file + QLatin1Char('\n'));
    // No event loop has run since start(), so the record must have been dropped within halt()
    // itself, and without the ended signal.
    QVERIFY(!InstalledPackages(state).find(server, packageDir));
    QCOMPARE(ended.size(), 0);
}

QTEST_GUILESS_MAIN(TestPackageRemoval)
#include "tst_packageremoval.moc"
