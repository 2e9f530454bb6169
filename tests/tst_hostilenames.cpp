// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"
#include "engine/command.h"
#include "engine/commandTemplate.h"
#include "engine/globals.h"
#include "waitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Several hundred names built from the pieces a hostile server would send,
// each passed through the fetch and the installer templates, to the real
// /bin/sh with the placeholders bare, in single and in double quotes, and
// to a command started without it (a template of plain words). A recorder stands in for the
// commands: every argument it gets, NUL-terminated, one record per call. An interpreted piece would
// touch a canary file in the working directory or run the recorder again.
class TestHostileNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sweep_data();
    void sweep();
    void secondShellRefused_data();
    void secondShellRefused();

private:
    static QStringList hostileNames();
    QList<QByteArrayList> calls() const;
    QSet<QString> filesOutsideCache() const;

    QTemporaryDir sandbox;
    QString log;
};

QStringList TestHostileNames::hostileNames()
{
    // Pairs of the quoting pieces below: they are the ones that could end a quote early.
    const QStringList quoting{"'", "''", "\"", "'\\''", "\\", "\\\\", "\\'", "x'`touch canary`'y"};
    const QStringList commands{"$(touch canary)",   "`touch canary`", ";touch canary",
                               "|touch canary",     "&touch canary",  "&&touch canary",
                               ">canary",           "<canary",        "\"$(touch canary)\"",
                               "'$(touch canary)'", "(touch canary)", "{touch,canary}"};
    const QStringList expanded{"*",     "?",  "[a]", "~", "~root", "${IFS}", "$IFS",
                               "$HOME", "$0", "#",   "!", "=",     "a=b"};
    const QStringList placeholders{"%1", "%2", "%%", "%1 %2 %%", "%10"};
    const QStringList options{"-", "--", "-rf"};
    const QStringList blanks{"\r", "\r\n", "\n", " ", "\t"};
    const QStringList encodings{"пакет", "naïve", QString::fromUtf8("\xff\xfe\xc3"),
                                QString(QChar(0xd800))};
    const QStringList pieces =
        quoting + commands + expanded + placeholders + options + blanks + encodings;
    QStringList names;
    for (const QString& piece : pieces)
        names << piece << QStringLiteral("pkg") + piece << piece + QStringLiteral("pkg")
              << QStringLiteral("-") + piece + QStringLiteral(" ") + piece;
    for (const QString& first : quoting)
        for (const QString& second : quoting)
            names << first + QStringLiteral("mid") + second;
    names << QString(4096, QLatin1Char('\'')) << QString(4096, QLatin1Char('x'))
          << QStringLiteral("$(touch canary)").repeated(256)
          << QStringLiteral("a'b\"c\\d`e$f;g|h&i\rj%1k*l~m").repeated(128);
    return names;
}

void TestHostileNames::initTestCase()
{
    QVERIFY(sandbox.isValid());
    QVERIFY(QDir(sandbox.path()).mkpath(QStringLiteral("cache")));
    log = sandbox.filePath(QStringLiteral("calls"));
    // Beside its log, which it writes next to itself.
    QVERIFY(QFile::copy(QStringLiteral(BUNDOR_TEST_DATA "/scripts/record-calls.sh"),
                        sandbox.filePath(QStringLiteral("record.sh"))));
    QVERIFY(QDir::setCurrent(sandbox.path()));
}

QList<QByteArrayList> TestHostileNames::calls() const
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList fields = file.readAll().split('\0');
    fields.removeLast();
    QList<QByteArrayList> calls;
    while (!fields.isEmpty()) {
        const int count = fields.takeFirst().toInt();
        calls.append(fields.mid(0, count));
        fields = fields.mid(count);
    }
    return calls;
}

QSet<QString> TestHostileNames::filesOutsideCache() const
{
    QSet<QString> files;
    QDirIterator it(sandbox.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(sandbox.filePath(QStringLiteral("cache"))))
            files.insert(path);
    }
    return files;
}

void TestHostileNames::sweep_data()
{
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<QString>("fetchArguments");
    QTest::addColumn<QString>("installerArguments");
    const QString script = sandbox.filePath(QStringLiteral("record.sh"));
    const QString shell = QStringLiteral("sh ") + shellQuote(script);
    QTest::newRow("bare, through /bin/sh") << shell << " -O %1 %2"
                                           << " install %1";
    // A temporary directory's path is plain words: no shell is needed.
    QTest::newRow("bare, started directly") << script << " -O %1 %2"
                                            << " install %1";
    QTest::newRow("in single quotes") << shell << " -O '%1' '%2'"
                                      << " install '%1'";
    QTest::newRow("in double quotes") << shell << " -O \"%1\" \"%2\""
                                      << " install \"%1\"";
    QTest::newRow("mixed") << shell << " '-O' \"%1\" '%2'"
                           << " \"install\" '%1'";
    // The safe form for a template that needs a shell of its own.
    QTest::newRow("positional arguments of sh -c")
        << QStringLiteral("sh -c '\"$0\" \"$@\"' ") + shellQuote(script) << " -O %1 %2"
        << " install %1";
}

void TestHostileNames::sweep()
{
    QFETCH(QString, recorder);
    QFETCH(QString, fetchArguments);
    QFETCH(QString, installerArguments);
    QFile::remove(log);
    const QString installerLine = recorder + installerArguments;
    wget = recorder + fetchArguments;
    const QString cache = sandbox.filePath(QStringLiteral("cache")) + QLatin1Char('/');
    const QSet<QString> before = filesOutsideCache() + QSet<QString>{log};

    const QStringList names = hostileNames();
    QList<QByteArrayList> expected;
    for (const QString& name : names) {
        const QString local = cache + name;
        const QString url = QStringLiteral("http://127.0.0.1/") + name + QStringLiteral("/i.nfo");
        fetchAndWait(local, url);
        expected.append({"-O", (local + QStringLiteral(".part")).toUtf8(), url.toUtf8()});
        QVERIFY(runCommand(installerLine, {local}));
        expected.append({"install", local.toUtf8()});
    }

    const QList<QByteArrayList> recorded = calls();
    const QSet<QString> created = filesOutsideCache() - before;
    const qsizetype extra = recorded.size() - expected.size() +
                            (QFile::exists(sandbox.filePath(QStringLiteral("canary"))) ? 1 : 0);
    qInfo("%lld hostile names tried in %lld commands, %lld extra commands, %lld files created "
          "outside the cache",
          qlonglong(names.size()), qlonglong(expected.size()), qlonglong(extra),
          qlonglong(created.size()));
    QCOMPARE(created, QSet<QString>());
    QCOMPARE(recorded.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(recorded[i], expected[i]);
}

// Templates that hand a value to a second shell are never run, whatever the name.
void TestHostileNames::secondShellRefused_data()
{
    QTest::addColumn<QString>("templ");
    // The recorder's path is plain words, so it needs no quotes of its own here.
    const QString script = sandbox.filePath(QStringLiteral("record.sh"));
    QTest::newRow("sh -c, double quotes") << "sh -c \"" + script + " -O %1\"";
    QTest::newRow("sh -c, single quotes") << "sh -c '" + script + " -O %1'";
    QTest::newRow("sh -c, plain words") << QStringLiteral("sh -c %1");
    QTest::newRow("busybox sh after env") << "env A=b busybox sh -c \"" + script + " %1\"";
    QTest::newRow("bash after nice and exec") << "exec nice -n 1 bash -c \"" + script + " %1\"";
    QTest::newRow("su -c") << "su -c \"" + script + " %1\"";
    QTest::newRow("eval") << "eval " + script + " %1";
    QTest::newRow("piped to a shell") << "echo " + script + " %1 | dash";
    QTest::newRow("piped to a shell in a subshell") << "echo " + script + " %1 | (sh)";
    QTest::newRow("piped to a shell in a group") << "echo " + script + " %1 | { true; sh -s; }";
}

void TestHostileNames::secondShellRefused()
{
    QFETCH(QString, templ);
    QFile::remove(log);
    const QSet<QString> before = filesOutsideCache();
    for (const QString& name : hostileNames())
        QVERIFY(!runCommand(templ, {name}));
    QCOMPARE(filesOutsideCache() - before, QSet<QString>());
    QCOMPARE(calls().size(), 0);
}

QTEST_GUILESS_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
