// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/command.h"
#include "engine/commandTemplate.h"
#include "engine/globals.h"

#include <QCoreApplication>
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
    void usableTemplates_data();
    void usableTemplates();
    void valuesStayOneArgument_data();
    void valuesStayOneArgument();
    void plainTemplateNeedsNoShell_data();
    void plainTemplateNeedsNoShell();
    void exitStatus();
    void refusesNul();

private:
    QStringList recordedArguments() const;
    QString recorder() const;

    QTemporaryDir dir;
};

// Removes the last case's record, so that a command that does not run cannot pass on an old one.
// The script writes beside itself (dirname of $0), whatever the working directory; its text
// reaches the disk when script closes at the end of the function.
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

// Each argument ends with a NUL, the one character it cannot contain, so the split leaves an empty
// last piece to drop: a NUL b NUL gives a, b and the empty one. A run without arguments gives an
// empty list, a missing file the marker: the recorder did not run.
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
    // One pass over the template: a %2 that came in with a value is not filled again.
    QTest::newRow("placeholders in values stay")
        << "x %1 %2" << QStringList{"%2", "%1"} << "x '%2' '%1'";
    QTest::newRow("quote") << "x %1" << QStringList{"it's"} << "x 'it'\\''s'";
    QTest::newRow("repeated") << "%1 %1" << QStringList{"v"} << "'v' 'v'";
    QTest::newRow("missing value") << "x %1 %2" << QStringList{"v"} << "x 'v' %2";
    QTest::newRow("no placeholder") << "ls" << QStringList{"v"} << "ls";
    QTest::newRow("percent alone") << "a % %% %x" << QStringList{"v"} << "a % %% %x";
    // %10 is read as a whole, not as %1 with a 0 behind it, and so stays as it is.
    QTest::newRow("two digits") << "%10 %1" << QStringList{"v"} << "%10 'v'";
    QTest::newRow("escaped placeholder") << "x \\%1" << QStringList{"v"} << "x \\%1";
    // Already inside quotes, the value gets none of its own; just its quote is written in the form
    // that leaves and re-enters them.
    QTest::newRow("in single quotes")
        << "x '%1' 'a%1b'" << QStringList{"it's"} << "x 'it'\\''s' 'ait'\\''sb'";
    // Between double quotes the backslash, the double quote, the dollar and the backquote each get
    // a backslash; the single quote means nothing there and stays.
    QTest::newRow("in double quotes")
        << "x \"%1\"" << QStringList{"\\\"$`'"} << "x \"\\\\\\\"\\$\\`'\"";
    // The outer pair decides: inside single quotes the double ones are plain characters, so the
    // value is escaped for single quotes.
    QTest::newRow("double quotes inside single ones")
        << "x '\"%1\"'" << QStringList{"'"} << "x '\"'\\''\"'";
    // $( starts quoting afresh, so the value is wrapped in single quotes despite the double ones
    // around the command.
    QTest::newRow("command substitution inside double quotes")
        << "x \"$(cat %1)\"" << QStringList{"a b"} << "x \"$(cat 'a b')\"";
    QTest::newRow("refused") << "x '%1" << QStringList{"v"} << "<refused>";
}

void TestCommand::substitution()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, values);
    QFETCH(QString, command);
    QCOMPARE(buildCommand(templ, values).value_or(QStringLiteral("<refused>")), command);
}

// Usable when /bin/sh reads the quoting as Bundor follows it.
void TestCommand::usableTemplates_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<bool>("usable");
    QTest::newRow("default") << "busybox wget -O %1 %2" << true;
    QTest::newRow("quoted") << "busybox wget -O '%1' \"%2\"" << true;
    QTest::newRow("quotes of the other kind inside") << "x \"it's\" 'say \"%1\"'" << true;
    QTest::newRow("escaped quote") << "x \\' %1" << true;
    QTest::newRow("escaped quote in double quotes") << "x \"a\\\"%1\"" << true;
    // The apostrophe after # belongs to a comment and opens nothing.
    QTest::newRow("comment") << "x %1 # it's" << true;
    QTest::newRow("parameter without placeholder") << "x ${HOME} %1" << true;
    // Quotes inside $( ) pair up on their own, and the parentheses of (y) must not end the command
    // early.
    QTest::newRow("nested command") << "x \"$(cat \"$(ls %1)\" (y))\"" << true;
    QTest::newRow("single quote open") << "x '%1" << false;
    QTest::newRow("double quote open") << "x \"%1" << false;
    QTest::newRow("double quote open after a single pair") << "x '\"' \"%1" << false;
    QTest::newRow("backslash last") << "x %1 \\" << false;
    QTest::newRow("command open") << "x $(cat %1" << false;
    QTest::newRow("backquote open") << "x `cat" << false;
    // Refused although the backquotes are closed: they have escaping rules of their own, applied
    // before the command inside is read.
    QTest::newRow("placeholder in backquotes") << "x `cat %1`" << false;
    QTest::newRow("placeholder in a parameter") << "x \"${v:-%1}\"" << false;
    QTest::newRow("escapes of their own") << "x $'a\\'b' %1" << true;
    QTest::newRow("placeholder in escapes of their own") << "x $'%1'" << false;
    // The pattern's parenthesis closes none that was opened, so counting them cannot tell where
    // the command ends.
    QTest::newRow("case inside a command") << "x \"$(case a in a) echo %1;; esac)\"" << false;
    // Quotes are plain text in a here-document's body, so a quoted value would arrive with its
    // quotes.
    QTest::newRow("here-document") << "cat <<E\n%1\nE" << false;
    // A second parser reads the value again: the quoting holds only for the
    // first, and what keeps the value inert there is its plain alphabet
    // (tst_hostilenames), not a refusal of the template.
    QTest::newRow("sh -c, double quotes") << "sh -c \"busybox wget -q -O %1 %2\"" << true;
    QTest::newRow("su -c") << "su root -c \"x %1\"" << true;
    QTest::newRow("eval") << "eval busybox wget -q -O %1 %2" << true;
    QTest::newRow("piped to a shell") << "echo x %1 | sh" << true;
    // The inner shell gets the value as $1, after parsing its command, and does not read it as
    // code.
    QTest::newRow("values as positional arguments") << "sh -c 'x \"$1\"' sh %1" << true;
    QTest::newRow("shell running a script") << "sh ./install.sh %1" << true;
    QTest::newRow("value after the shell's command") << "sh -c 'x' && y %1" << true;
    QTest::newRow("-c of another program") << "tar -c -f %1 x" << true;
    QTest::newRow("pipe without values before it") << "x %1; echo y | sh" << true;
    QTest::newRow("subshell after the pipeline") << "echo %1; (sh)" << true;
    QTest::newRow("shell after the group") << "echo %1 | { x; }; sh" << true;
    QTest::newRow("redirection of sh -c") << "sh -c 'x' >%1" << true;
}

void TestCommand::usableTemplates()
{
    QFETCH(QString, templ);
    QFETCH(bool, usable);
    QCOMPARE(isUsableTemplate(templ), usable);
    QCOMPARE(buildCommand(templ, {QStringLiteral("v")}).has_value(), usable);
}

void TestCommand::valuesStayOneArgument_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("value");
    // The touch values would leave a file named pwned if a shell ran them; others would be split,
    // expanded or dropped if left unquoted.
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
                            "x'$(touch pwned)'y",
                            "\\\"$(touch pwned)\\\""};
    // The same two arguments, each placeholder bare, in single or in double quotes.
    const char* forms[] = {" %1 %2", " '%1' '%2'", " \"%1\" \"%2\"", " '%1' \"%2\""};
    for (const char* form : forms) {
        for (const char* value : values)
            QTest::addRow("%s %s", form, value)
                << QString::fromUtf8(form) << QString::fromUtf8(value);
        // 4096 quotes, each written as four characters when wrapped in single quotes: over 16 KiB
        // for the first argument and over 32 for the second, its double.
        QTest::addRow("%s 4 KiB", form)
            << QString::fromUtf8(form) << QString(4096, QLatin1Char('\''));
    }
}

void TestCommand::valuesStayOneArgument()
{
    QFETCH(QString, form);
    QFETCH(QString, value);
    // The second argument is the value twice, so that swapped arguments show.
    QVERIFY(runCommand(recorder() + form, {value, value + value}));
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

// The recorder also writes the id of the process that started it: the test
// itself when no shell stood between.
void TestCommand::plainTemplateNeedsNoShell()
{
    QFETCH(QString, value);
    QFile script(dir.filePath(QStringLiteral("parent.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("printf '%s\\0' \"$PPID\" \"$@\" > \"$(dirname \"$0\")/args\"\n");
    // Closed before the run: script is still in scope here, and text left in its buffer would be
    // missing for sh.
    script.close();
    // x%2 shows that a placeholder may be part of a word without bringing a shell in.
    QVERIFY(runCommand(QStringLiteral("sh ") + script.fileName() + QStringLiteral(" %1 x%2"),
                       {value, value}));
    const QString test = QString::number(QCoreApplication::applicationPid());
    QCOMPARE(recordedArguments(), (QStringList{test, value, "x" + value}));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestCommand::exitStatus()
{
    QVERIFY(runCommand(QStringLiteral("true"), {}));
    // exit here and $$ below need a shell: one ends with a status other than 0, the other by a
    // signal, and both count as failure.
    QVERIFY(!runCommand(QStringLiteral("exit 3"), {}));
    QVERIFY(!runCommand(QStringLiteral("kill -9 $$"), {}));
    QVERIFY(!runCommand(QStringLiteral("no-such-program-of-bundor %1"), {QStringLiteral("x")}));
    // Refused for its open quote before anything starts, so the record init() removed is still
    // missing below.
    QVERIFY(!runCommand(recorder() + QStringLiteral(" '%1"), {QStringLiteral("x")}));
    QCOMPARE(recordedArguments(), QStringList{QStringLiteral("<no command ran>")});
}

// An argument given to a program ends at its first NUL, so this one would arrive as a plain a. The
// run is refused instead of the value being cut.
void TestCommand::refusesNul()
{
    QVERIFY(!runCommand(recorder() + QStringLiteral(" %1"), {QStringLiteral("a") + QChar(0)}));
    QCOMPARE(recordedArguments(), QStringList{QStringLiteral("<no command ran>")});
}

QTEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
