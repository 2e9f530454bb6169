// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZApplication.h"
#include "bundortestmain.h"
#include "download.h"
#include "engine/command.h"
#include "engine/commandTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <csignal>

// Tiny fetch commands stand in for the fetcher: "$1" is the temporary file,
// "$2" says how the download goes.
class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outcome_data();
    void outcome();
    void cancelStopsTheWholeGroup_data();
    void cancelStopsTheWholeGroup();
    void keptPartIsContinued();
    void busyWhileRunning();
    void fetcherThatCannotStart();

private:
    FetchOutcome fetch(const QString& how, const FetchOptions& options = {});

    QTemporaryDir dir;
    QString local;
};

void TestDownload::initTestCase()
{
    QFile script(dir.filePath(QStringLiteral("fetch.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("case \"$2\" in\n"
                 "complete) echo whole > \"$1\" ;;\n"
                 "partial) echo half > \"$1\"; exit 1 ;;\n"
                 "nofile) ;;\n"
                 "directory) mkdir \"$1\" ;;\n"
                 "endless) while :; do printf 0123456789; done > \"$1\" ;;\n"
                 "stall) echo some > \"$1\"; exec sleep 30 ;;\n"
                 "group) sleep 30 & echo $! > \"$1.child\"; printf x > \"$1\"; wait ;;\n"
                 "append) echo \" and more\" >> \"$1\" ;;\n"
                 "esac\n");
    script.close();
    const QString fetcher = QStringLiteral("sh ") + shellQuote(script.fileName());
    wget = fetcher + QStringLiteral(" %1 %2");
    downloadSettings.resumeLine = fetcher + QStringLiteral(" %1 append");
    local = dir.filePath(QStringLiteral("file"));
}

void TestDownload::init()
{
    downloadSettings.stallSeconds = 60;
    const QStringList left =
        QDir(dir.path()).entryList({QStringLiteral("file*")}, QDir::Files | QDir::Dirs);
    for (const QString& name : left)
        if (!QFile::remove(dir.filePath(name)))
            QDir(dir.filePath(name)).removeRecursively();
}

FetchOutcome TestDownload::fetch(const QString& how, const FetchOptions& options)
{
    return fetchFile(local, how, options);
}

void TestDownload::outcome_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("stallSeconds");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<FetchOutcome>("outcome");
    QTest::newRow("complete") << "complete" << qint64(100) << 60 << qint64(-1)
                              << FetchOutcome::Complete;
    QTest::newRow("exactly the cap")
        << "complete" << qint64(6) << 60 << qint64(-1) << FetchOutcome::Complete;
    // Past what 32 bits hold: the kernel's file size limit must not wrap.
    QTest::newRow("a cap of 4 GiB")
        << "complete" << (qint64(4096) << 20) << 60 << qint64(-1) << FetchOutcome::Complete;
    QTest::newRow("one byte past the cap")
        << "complete" << qint64(5) << 60 << qint64(-1) << FetchOutcome::TooLarge;
    QTest::newRow("exactly its known size")
        << "complete" << qint64(100) << 60 << qint64(6) << FetchOutcome::Complete;
    QTest::newRow("status 0 but short of its known size")
        << "complete" << qint64(100) << 60 << qint64(7) << FetchOutcome::Failed;
    QTest::newRow("cut half-way") << "partial" << qint64(100) << 60 << qint64(-1)
                                  << FetchOutcome::Failed;
    QTest::newRow("status 0 but no file")
        << "nofile" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed;
    QTest::newRow("a directory, not a file")
        << "directory" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed;
    QTest::newRow("endless") << "endless" << qint64(1 << 20) << 60 << qint64(-1)
                             << FetchOutcome::TooLarge;
    QTest::newRow("stalled") << "stall" << qint64(100) << 1 << qint64(-1) << FetchOutcome::Stalled;
    QTest::newRow("no URL") << "" << qint64(100) << 60 << qint64(-1) << FetchOutcome::Failed;
}

void TestDownload::outcome()
{
    QFETCH(QString, how);
    QFETCH(qint64, cap);
    QFETCH(int, stallSeconds);
    QFETCH(qint64, total);
    QFETCH(FetchOutcome, outcome);
    downloadSettings.stallSeconds = stallSeconds;
    FetchOptions options;
    options.cap = cap;
    options.total = total;
    QCOMPARE(fetch(how, options), outcome);
    // Only a complete download leaves a file, and never its temporary one.
    QCOMPARE(QFileInfo(local).isFile(), outcome == FetchOutcome::Complete);
    QVERIFY(!QFileInfo(local + QStringLiteral(".part")).isFile());
}

void TestDownload::cancelStopsTheWholeGroup_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("right soft key") << int(Qt::Key_F2);
    QTest::newRow("back") << int(Qt::Key_F3);
}

void TestDownload::cancelStopsTheWholeGroup()
{
    QFETCH(int, key);
    QWidget screen;
    screen.resize(240, 320);
    QTimer::singleShot(300, &screen, [&screen, key] {
        QCoreApplication::postEvent(&screen, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    });
    FetchOptions options;
    options.screen = &screen;
    QCOMPARE(fetch(QStringLiteral("group"), options), FetchOutcome::Cancelled);
    QFile child(local + QStringLiteral(".part.child"));
    QVERIFY(child.open(QIODevice::ReadOnly));
    const pid_t backgroundJob = child.readAll().trimmed().toInt();
    QVERIFY(backgroundJob > 0);
    QTRY_VERIFY(kill(backgroundJob, 0) != 0);
    QVERIFY(!QFile::exists(local));
    QVERIFY(!QFile::exists(local + QStringLiteral(".part")));
}

void TestDownload::keptPartIsContinued()
{
    FetchOptions options;
    options.resumable = true;
    QFile part(local + QStringLiteral(".part"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(64 * 1024, 'k'));
    part.close();
    QVERIFY(continuesKeptPart(local, options));
    QCOMPARE(fetch(QStringLiteral("complete"), options), FetchOutcome::Complete);
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(" and more\n"));

    // A part kept from a cut download; too short a one is dropped.
    QCOMPARE(fetch(QStringLiteral("partial"), options), FetchOutcome::Failed);
    QVERIFY(!QFile::exists(local + QStringLiteral(".part")));
    options.resumable = false;
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(QByteArray(64 * 1024, 'k'));
    part.close();
    QVERIFY(!continuesKeptPart(local, options));
}

void TestDownload::busyWhileRunning()
{
    bool busy = false;
    QTimer::singleShot(100, [&busy] { busy = ZApplication::instance()->isBusy(); });
    downloadSettings.stallSeconds = 1;
    FetchOptions options;
    options.total = 1234;
    QCOMPARE(fetch(QStringLiteral("stall"), options), FetchOutcome::Stalled);
    QVERIFY(busy);
    QVERIFY(!ZApplication::instance()->isBusy());
    QCOMPARE(ZApplication::instance()->progressTotal(), qint64(-1));
}

// Not found directly, then not by the shell either: a failure, and nothing
// of the first attempt's process is used after it is gone.
void TestDownload::fetcherThatCannotStart()
{
    const QString fetcher = wget;
    wget = QStringLiteral("/nonexistent/fetch %1 %2");
    QCOMPARE(fetch(QStringLiteral("complete")), FetchOutcome::Failed);
    wget = fetcher;
    QVERIFY(!QFileInfo(local).exists());
    QCOMPARE(fetch(QStringLiteral("complete")), FetchOutcome::Complete);
}

BUNDOR_TEST_MAIN(TestDownload)
#include "tst_download.moc"
