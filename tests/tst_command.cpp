// SPDX-License-Identifier: GPL-2.0-or-later
#include "command.h"
#include "download.h"
#include "main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs commands through the real /bin/sh with a recorder that writes each
// argument it gets, NUL-terminated, so that splitting can be checked exactly.
class TestCommand : public QObject {
    Q_OBJECT
private slots:
    void init();
    void substitution_data();
    void substitution();
    void valuesStayOneArgument_data();
    void valuesStayOneArgument();
    void plainTemplateNeedsNoShell_data();
    void plainTemplateNeedsNoShell();
    void exitStatus();
    void refusesNul();
    void fetch_data();
    void fetch();
    void failedFetchKeepsCachedFile();

private:
    QStringList recordedArguments() const;
    QString recorder() const;

    QTemporaryDir dir;
};

void TestCommand::init()
{
    QFile::remove(dir.filePath(QStringLiteral("args")));
    QFile script(dir.filePath(QStringLiteral("record.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
}

QString TestCommand::recorder() const
{
    return QStringLiteral("sh ") + shellQuote(dir.filePath(QStringLiteral("record.sh")));
}

QStringList TestCommand::recordedArguments() const
{
    QFile file(dir.filePath(QStringLiteral("args")));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no command ran>")};
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
    arguments.removeLast();
    return arguments;
}

void TestCommand::substitution_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("command");
    QTest::newRow("fetch") << "wget -O %1 %2" << QStringList{"a b", "u"} << "wget -O 'a b' 'u'";
    QTest::newRow("placeholders in values stay")
        << "x %1 %2" << QStringList{"%2", "%1"} << "x '%2' '%1'";
    QTest::newRow("quote") << "x %1" << QStringList{"it's"} << "x 'it'\\''s'";
    QTest::newRow("repeated") << "%1 %1" << QStringList{"v"} << "'v' 'v'";
    QTest::newRow("missing value") << "x %1 %2" << QStringList{"v"} << "x 'v' %2";
    QTest::newRow("no placeholder") << "ls" << QStringList{"v"} << "ls";
    QTest::newRow("percent alone") << "a % %% %x" << QStringList{"v"} << "a % %% %x";
    QTest::newRow("two digits") << "%10 %1" << QStringList{"v"} << "%10 'v'";
}

void TestCommand::substitution()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, values);
    QFETCH(QString, command);
    QCOMPARE(buildCommand(templ, values), command);
}

void TestCommand::valuesStayOneArgument_data()
{
    QTest::addColumn<QString>("value");
    const char* values[] = {"plain",
                            "with blank",
                            "'",
                            "''",
                            "\"",
                            "$(touch pwned)",
                            "`touch pwned`",
                            "; touch pwned",
                            "| touch pwned",
                            "& touch pwned",
                            "%1",
                            "%2 %1",
                            "\\",
                            "a\\'b",
                            "*",
                            "~",
                            "${IFS}",
                            "-rf",
                            "\r",
                            "\t\n",
                            "",
                            "Пакет игры",
                            "x'$(touch pwned)'y"};
    for (const char* value : values)
        QTest::newRow(value) << QString::fromUtf8(value);
    QTest::newRow("4 KiB") << QString(4096, QLatin1Char('\''));
}

void TestCommand::valuesStayOneArgument()
{
    QFETCH(QString, value);
    QVERIFY(runCommand(recorder() + QStringLiteral(" %1 %2"), {value, value + value}));
    QCOMPARE(recordedArguments(), (QStringList{value, value + value}));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

void TestCommand::plainTemplateNeedsNoShell_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("blank") << "with blank";
    QTest::newRow("quote") << "it's";
    QTest::newRow("command substitution") << "$(touch pwned)";
    QTest::newRow("glob") << "*";
    QTest::newRow("empty") << "";
}

// The recorder also writes the name of the process that started it: the test
// itself when no shell stood between.
void TestCommand::plainTemplateNeedsNoShell()
{
    QFETCH(QString, value);
    QFile script(dir.filePath(QStringLiteral("parent.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        "printf '%s\\0' \"$(cat /proc/$PPID/comm)\" \"$@\" > \"$(dirname \"$0\")/args\"\n");
    script.close();
    QVERIFY(runCommand(QStringLiteral("sh ") + script.fileName() + QStringLiteral(" %1 x%2"),
                       {value, value}));
    QCOMPARE(recordedArguments(), (QStringList{"tst_command", value, "x" + value}));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestCommand::exitStatus()
{
    QVERIFY(runCommand(QStringLiteral("true"), {}));
    QVERIFY(!runCommand(QStringLiteral("exit 3"), {}));
    QVERIFY(!runCommand(QStringLiteral("kill -9 $$"), {}));
    QVERIFY(!runCommand(QStringLiteral("no-such-program-of-bundor %1"), {QStringLiteral("x")}));
}

void TestCommand::refusesNul()
{
    QVERIFY(!runCommand(recorder() + QStringLiteral(" %1"), {QStringLiteral("a") + QChar(0)}));
    QCOMPARE(recordedArguments(), QStringList{QStringLiteral("<no command ran>")});
}

// The fetch command stands in for a download: the URL says how it goes.
void TestCommand::fetch_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("complete") << "complete" << true;
    QTest::newRow("cut half-way") << "partial" << false;
    QTest::newRow("status 0 but no file") << "nofile" << false;
    QTest::newRow("error page and status 1") << "errorpage" << false;
}

void TestCommand::fetch()
{
    QFETCH(QString, url);
    QFile script(dir.filePath(QStringLiteral("fetch.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("case \"$2\" in\n"
                 "complete) echo whole > \"$1\" ;;\n"
                 "partial) echo half > \"$1\"; exit 1 ;;\n"
                 "nofile) ;;\n"
                 "errorpage) echo '<h1>404</h1>' > \"$1\"; exit 1 ;;\n"
                 "esac\n");
    script.close();
    wget = QStringLiteral("sh ") + shellQuote(script.fileName()) + QStringLiteral(" %1 %2");
    const QString local = dir.filePath(QStringLiteral("file"));
    QFile::remove(local);

    fetchFile(local, url);

    QFETCH(bool, fetched);
    QCOMPARE(QFile::exists(local), fetched);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

void TestCommand::failedFetchKeepsCachedFile()
{
    const QString local = dir.filePath(QStringLiteral("cached"));
    QFile cached(local);
    QVERIFY(cached.open(QIODevice::WriteOnly));
    cached.write("old and complete");
    cached.close();
    wget = QStringLiteral("echo broken > %1; false");
    fetchFile(local, QStringLiteral("u"));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), QByteArray("old and complete"));
}

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
