// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/programLog.h"
#include "engine/runningCommand.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Runs shell lines through RunningCommand and compares the report it gives once they have ended,
// then checks what ProgramLog leaves in its file. The log is written both directly and by Qt's
// logging calls, and is judged by the bytes that logged() reads back. Two tests use the same
// Bundor.log in one directory, so each deletes it before opening a log. The category declared here
// bears a name of Qt's own, for a warning that must stay out of the log.
Q_LOGGING_CATEGORY(toolkit, "qt.widgets")

// Bundor.log: a failed command's report (how it ended and its last lines,
// as a terminal would have shown them), the log kept to its size, and the
// warnings that reach it.
class TestProgramLog : public QObject {
    Q_OBJECT
private slots:
    void commandReport_data();
    void commandReport();
    void cutAtWholeEntries();
    void keepsBundorsWarningsOnly();

private:
    QByteArray logged() const;

    QTemporaryDir dir;
};

// A missing file gives an empty array, so the log's size can be asked before anything is written.
QByteArray TestProgramLog::logged() const
{
    QFile file(dir.filePath(QStringLiteral("Bundor.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestProgramLog::commandReport_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("report");
    QTest::newRow("output and error") << "echo saving; echo 'wget: 404 Not Found' >&2; exit 1"
                                      << "status 1\nsaving\nwget: 404 Not Found";
    QTest::newRow("no output") << "exit 4"
                               << "status 4";
    QTest::newRow("killed") << "kill -9 $$"
                            << "signal 9";
    // Of twenty lines the last eight are kept, 13 to 20.
    QTest::newRow("last lines only") << "seq 1 20; exit 1"
                                     << "status 1\n13\n14\n15\n16\n17\n18\n19\n20";
    // A carriage return starts the line anew, so "x 100%" takes the place of "x  10%". The doubled
    // percent signs are printf's way to print one.
    QTest::newRow("progress bar's last draw, blank lines left out")
        << "printf 'x  10%%\\rx 100%%\\r\\n\\n\\ndone\\n'; exit 1"
        << "status 1\nx 100%\ndone";
    // Escape and bell each become one question mark; the "[1m" after the escape is plain text and
    // stays.
    QTest::newRow("control characters shown") << "printf 'a\\033[1mb\\a\\n'; exit 1"
                                              << "status 1\na?[1mb?";
    // Of a long line only its end is in the tail: it is left out, not shown cut.
    QTest::newRow("a line the tail starts in")
        << "head -c 100000 /dev/zero | tr '\\0' y; echo; echo last; exit 1"
        << "status 1\nlast";
    // Prints 200 zeros, of which the report keeps maxLineLength, with no mark for the cut.
    QTest::newRow("long line cut") << "printf '%0200d\\n' 0; exit 1"
                                   << "status 1\n" + QString(CommandOutput::maxLineLength, u'0');
}

void TestProgramLog::commandReport()
{
    QFETCH(QString, command);
    QFETCH(QString, report);
    // The command goes into a file of its own, so its quotes and percent signs do not meet the %1
    // in the line given to start().
    const QString script = dir.filePath(QStringLiteral("command.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(command.toUtf8());
    // Closed before the start, or the text might still be in the buffer when sh reads the file.
    file.close();
    RunningCommand running;
    QSignalSpy ended(&running, &RunningCommand::ended);
    QVERIFY(running.report().isEmpty());
    QVERIFY(running.start(QStringLiteral("sh %1"), {script}));
    // Runs the event loop until the signal has been counted, and is also right if it came before
    // this line.
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(running.report(), report);
}

void TestProgramLog::cutAtWholeEntries()
{
    QFile::remove(dir.filePath(QStringLiteral("Bundor.log")));
    ProgramLog log;
    log.open(dir.filePath(QStringLiteral("Bundor.log")));
    const QString body(1000, u'x');
    int written = 0;
    // An entry takes less than 1100 bytes: its 1000 x, the time, the heading and the indent. The
    // loop thus stops while the log is within its limit, and before holds all entries uncut.
    while (logged().size() + 1100 <= ProgramLog::maxBytes)
        log.write(QStringLiteral("entry %1\n%2").arg(++written).arg(body));
    const QByteArray before = logged();
    log.write(QStringLiteral("entry %1\n%2").arg(++written).arg(body));
    const QByteArray after = logged();
    // What must follow the newest entry's time, which the test cannot know. The second line of an
    // entry is indented by two blanks.
    const QByteArray newest = QStringLiteral(" entry %1\n  %2\n").arg(written).arg(body).toUtf8();
    QVERIFY(after.size() <= ProgramLog::keptBytes);
    // Less than about one entry short of keptBytes: no more of the old entries were dropped than
    // needed.
    QVERIFY(after.size() > ProgramLog::keptBytes - 1100);
    // The oldest entries went whole: the log starts with an entry's time.
    QVERIFY(QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ entry \\d+\\n  x"))
                .match(QString::fromUtf8(after))
                .hasMatch());
    QVERIFY(after.endsWith(newest));
    // The 20 is the length of the newest entry's time: ten characters of date, the T, eight of
    // time and the Z. What stands before it must be the unchanged end of the earlier log.
    const QByteArray older = after.left(after.size() - newest.size() - 20);
    QVERIFY(before.endsWith(older));
}

void TestProgramLog::keepsBundorsWarningsOnly()
{
    QFile::remove(dir.filePath(QStringLiteral("Bundor.log")));
    ProgramLog::instance().open(dir.filePath(QStringLiteral("Bundor.log")));
    ProgramLog::keepWarnings();
    qDebug("a debug line");
    qWarning("http://server/x.mpkg: refused");
    qCWarning(toolkit, "a toolkit's aside");
    // An empty path closes the log, so the warning after it must not be written.
    ProgramLog::instance().open(QString());
    qWarning("after the log was closed");
    const QStringList lines = QString::fromUtf8(logged()).split(QLatin1Char('\n'));
    // One entry and the empty piece behind its newline: the debug line, the toolkit's warning and
    // the late one are all absent.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().endsWith(QStringLiteral("Z http://server/x.mpkg: refused")));
}

// Running commands and waiting for their signals need an event loop, but no GUI.
QTEST_GUILESS_MAIN(TestProgramLog)
#include "tst_programlog.moc"
