// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"
#include "engine/command.h"
#include "engine/commandTemplate.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "waitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Several hundred names built from the pieces a hostile server would send,
// each passed through the fetch and the installer templates, to the real
// /bin/sh with the placeholders bare, in single and in double quotes, and
// to a command started without it (a template of plain words); then
// through templates that hand the values to a second parser (sh -c behind
// a wrapper, eval, trap, awk's and Python's system()), where only their
// plain alphabet keeps them inert. A recorder stands in for the commands:
// every argument it gets, NUL-terminated, one record per call. An
// interpreted piece would touch a canary file in the working directory or
// run the recorder again.
class TestHostileNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sweep_data();
    void sweep();
    void secondParsers_data();
    void secondParsers();
    void standIns_data();
    void standIns();
    void urls_data();
    void urls();
    void otherValuesFetchNothing();

private:
    static QStringList hostileNames();
    // The paths a server names for its folder and package of that name.
    static QString packagePath(const QString& name);
    QString cache() const;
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
    // For the templates that take a file (flock, find).
    QFile lock(sandbox.filePath(QStringLiteral("lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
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
    FetchOptions options;
    options.cacheRoot = cache;
    for (const QString& name : names) {
        const QString local = cache + name;
        const QString url = ServerLayout::fileUrl(QStringLiteral("http://127.0.0.1/"),
                                                  name + QStringLiteral("/i.nfo"));
        const QString part = handedPart(local, options);
        QVERIFY(ServerLayout::isPlainText(part));
        QVERIFY(ServerLayout::hasInertPath(url));
        fetchAndWait(local, url, options);
        expected.append({"-O", part.toUtf8(), url.toUtf8()});
        PackageFacts facts;
        facts.cacheRoot = cache;
        facts.package = name;
        const QString package = packageFile(facts);
        QVERIFY(ServerLayout::isPlainText(package));
        QVERIFY(runCommand(installerLine, {package}));
        expected.append({"install", package.toUtf8()});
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

QString TestHostileNames::packagePath(const QString& name)
{
    return ServerLayout::packageDir(QStringLiteral("/f") + name, QStringLiteral("p") + name) +
           QStringLiteral("g") + name + QStringLiteral(".mpkg");
}

QString TestHostileNames::cache() const
{
    return sandbox.filePath(QStringLiteral("cache")) + QLatin1Char('/');
}

// Each template's command CMD (the recorder with the fetch's arguments)
// behind a program that hands its text to a parser of its own.
void TestHostileNames::secondParsers_data()
{
    QTest::addColumn<QString>("templ");
    const QString command = QStringLiteral("sh ") + sandbox.filePath(QStringLiteral("record.sh")) +
                            QStringLiteral(" -O %1 %2");
    const QString lock = sandbox.filePath(QStringLiteral("lock"));
    const QList<std::pair<const char*, QString>> wrappers{
        {"sh -c", "sh -c \"CMD\""},
        {"timeout", "timeout 60 sh -c \"CMD\""},
        {"busybox timeout", "busybox timeout 60 sh -c \"CMD\""},
        {"nohup", "nohup sh -c \"CMD\""},
        {"setsid", "setsid -w sh -c \"CMD\""},
        {"command", "command sh -c \"CMD\""},
        {"ionice", "ionice -c 3 sh -c \"CMD\""},
        {"stdbuf", "stdbuf -o0 sh -c \"CMD\""},
        {"time", "time sh -c \"CMD\""},
        {"flock -c", "flock " + lock + " -c \"CMD\""},
        {"xargs sh -c", "echo %1 %2 | xargs sh -c 'CMD0'"},
        {"find -exec sh -c", "find " + lock + " -exec sh -c \"CMD\" \\;"},
        {"bash --rcfile -c", "bash --rcfile /dev/null -c \"CMD\""},
        {"sh -c inside sh -c", "sh -c 'f=$1; g=$2; sh -c \"CMDF\"' sh %1 %2"},
        {"trap", "trap 'CMD' EXIT"},
        {"eval", "eval CMD"},
        {"piped to sh", "echo CMD | sh"},
        {"awk system()", "awk 'BEGIN { system(\"CMD\") }'"},
        {"busybox awk system()", "busybox awk 'BEGIN { system(\"CMD\") }'"},
        {"python3 os.system()", "/usr/bin/python3 -c 'import os; os.system(\"CMD\")'"}};
    for (const auto& [name, wrapper] : wrappers) {
        QString templ = wrapper;
        templ.replace(QStringLiteral("CMDF"), QString(command).replace("%1 %2", "$f $g"));
        templ.replace(QStringLiteral("CMD0"), QString(command).replace("%1 %2", "$0 $1"));
        templ.replace(QStringLiteral("CMD"), command);
        QTest::newRow(name) << templ;
    }
}

// What a hostile server names reaches these parsers as its plain stand-in
// and its percent-encoded URL: each runs the recorder once, with those.
void TestHostileNames::secondParsers()
{
    QFETCH(QString, templ);
    QVERIFY(isUsableTemplate(templ));
    QFile::remove(log);
    const QSet<QString> before = filesOutsideCache() + QSet<QString>{log};
    QList<QByteArrayList> expected;
    FetchOptions options;
    options.cacheRoot = cache();
    // The pieces that would run a command, each in a name of its own.
    for (const QString& name : hostileNames().mid(0, 80)) {
        const QString relative = packagePath(name);
        const QString part = handedPart(cache() + relative, options);
        const QString url = ServerLayout::fileUrl(QStringLiteral("http://127.0.0.1:9/"), relative);
        QVERIFY(runCommand(templ, {part, url}));
        expected.append({"-O", part.toUtf8(), url.toUtf8()});
    }
    QCOMPARE(filesOutsideCache() - before, QSet<QString>());
    QVERIFY(!QFile::exists(sandbox.filePath(QStringLiteral("canary"))));
    QCOMPARE(calls(), expected);
}

void TestHostileNames::standIns_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("standIn"); // "HASH" for the 64 digits of a hash
    QTest::newRow("plain, as the cache lays it out") << "/games//chess/i.nfo"
                                                     << "/games//chess/i.nfo";
    QTest::newRow("plain package file") << "/g/x/Chess-1.0_b~2.mpkg"
                                        << "/g/x/Chess-1.0_b~2.mpkg";
    QTest::newRow("package with its extension") << "/g/it's/a b.mpkg"
                                                << ".plain/HASH.mpkg";
    QTest::newRow("extension of the last name only") << "/g.mpkg/a b"
                                                     << ".plain/HASH";
    QTest::newRow("extension too long") << "/g/a b.mpkgmpkgm"
                                        << ".plain/HASH";
    QTest::newRow("extension not plain") << "/g/a.$(x)"
                                         << ".plain/HASH";
    QTest::newRow("extension of Cyrillic") << "/g/a.пак"
                                           << ".plain/HASH";
    QTest::newRow("dot file") << "/g/ .mpkg"
                              << ".plain/HASH.mpkg";
    QTest::newRow("UTF-8 folder") << "/игры/list"
                                  << ".plain/HASH";
    QTest::newRow("a name of a thousand quotes") << "/" + QString(1000, '\'') << ".plain/HASH";
}

// Plain paths keep the cache's layout; any other gets a plain stand-in, the
// same for the same file ("a//b" is "a/b"), and another for another.
void TestHostileNames::standIns()
{
    QFETCH(QString, path);
    QFETCH(QString, standIn);
    const QString got = ServerLayout::plainStandIn(path);
    QVERIFY(ServerLayout::isPlainText(got));
    QVERIFY(QRegularExpression(
                QRegularExpression::anchoredPattern(QRegularExpression::escape(standIn).replace(
                    QStringLiteral("HASH"), QStringLiteral("[0-9a-f]{64}"))))
                .match(got)
                .hasMatch());
    if (got == path)
        return;
    // No name a server gives is taken there: a stand-in is no server's path.
    QVERIFY(isRefusedName(got));
    QCOMPARE(ServerLayout::plainStandIn(QString(path).replace('/', QStringLiteral("//"))), got);
    QVERIFY(ServerLayout::plainStandIn(path + QStringLiteral("x")) != got);
    QVERIFY(ServerLayout::plainStandIn(QStringLiteral("/x") + path) != got);
}

void TestHostileNames::urls_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "http://h:8080/"
                           << "/g/i.nfo"
                           << "http://h:8080/g/i.nfo";
    QTest::newRow("command over HTTP") << "http://h/"
                                       << "/p$(touch${IFS}x)/i.nfo"
                                       << "http://h/p%24%28touch%24%7BIFS%7Dx%29/i.nfo";
    QTest::newRow("quotes and blanks over FTP") << "ftp://h/"
                                                << "/it's \"a\"\t\r\n"
                                                << "ftp://h/it%27s%20%22a%22%09%0D%0A";
    QTest::newRow("percent and UTF-8") << "ftp://h/"
                                       << "/50%/и"
                                       << "ftp://h/50%25/%D0%B8";
    QTest::newRow("the server's path, its escapes kept")
        << "http://u:p@h/a b/%41/%zz/`x`/"
        << "/i"
        << "http://u:p@h/a%20b/%41/%25zz/%60x%60/i";
    // No empty path segment, whether the server line ends with "/" or not.
    QTest::newRow("a line ending with /") << "http://h/repo//"
                                          << "//games//E2.list"
                                          << "http://h/repo/games/E2.list";
    QTest::newRow("a line without /") << "http://h/repo"
                                      << "E2.root"
                                      << "http://h/repo/E2.root";
    QTest::newRow("no scheme") << "h/$x/"
                               << "/i"
                               << "h/%24x/i";
}

// The URL's path as the command gets it: plain text and escapes alone.
void TestHostileNames::urls()
{
    QFETCH(QString, base);
    QFETCH(QString, relative);
    QFETCH(QString, url);
    QCOMPARE(ServerLayout::fileUrl(base, relative), url);
    QVERIFY(ServerLayout::hasInertPath(url));
    // Escaped where the names are not plain alone: the rest is joined as it is.
    QString joined = base + QLatin1Char('/') + relative;
    for (qsizetype at =
             joined.indexOf(QLatin1String("//"), joined.indexOf(QLatin1String("://")) + 3);
         at >= 0; at = joined.indexOf(QLatin1String("//"), at))
        joined.remove(at, 1);
    QCOMPARE(ServerLayout::hasInertPath(base + relative), url == joined);
}

// The fetcher's own wall: a local path outside the cache it is told of, or
// a URL whose path is not plain, never reaches the command.
void TestHostileNames::otherValuesFetchNothing()
{
    QFile::remove(log);
    wget = QStringLiteral("sh ") + sandbox.filePath(QStringLiteral("record.sh")) +
           QStringLiteral(" -O %1 %2");
    FetchOptions options;
    options.cacheRoot = cache();
    const QString plainUrl = QStringLiteral("http://127.0.0.1:9/a");
    QCOMPARE(fetchAndWait(cache() + QStringLiteral("$(touch canary)"), plainUrl),
             FetchOutcome::Failed);
    QCOMPARE(fetchAndWait(sandbox.filePath(QStringLiteral("$(touch canary)")), plainUrl, options),
             FetchOutcome::Failed);
    QCOMPARE(fetchAndWait(cache() + QStringLiteral("a"), QStringLiteral("http://h/$(touch canary)"),
                          options),
             FetchOutcome::Failed);
    QCOMPARE(calls().size(), 0);
    QVERIFY(!QFile::exists(sandbox.filePath(QStringLiteral("canary"))));
}

QTEST_GUILESS_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
