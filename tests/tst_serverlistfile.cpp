// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/serverListFile.h"
#include "format/serverLine.h"
#include "testFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// server.ini edited on the phone: the typed line checked as a server line,
// and every other line of the file kept as it was.
class TestServerListFile : public QObject {
    Q_OBJECT
private slots:
    void typedLine_data();
    void typedLine();
    void edit_data();
    void edit();
    void lineOfRow();
};

void TestServerListFile::typedLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::addColumn<QString>("key");
    QTest::newRow("http") << "http://games.example/repo"
                          << "http://games.example/repo"
                          << "";
    QTest::newRow("ftp with a port and ~") << "ftp://10.0.0.2:2121/~me/pub"
                                           << "ftp://10.0.0.2:2121/~me/pub"
                                           << "";
    QTest::newRow("trailing slashes dropped") << "http://a.example//"
                                              << "http://a.example"
                                              << "";
    // The key is what follows "key=", without that word, and the address loses the blank before
    // it.
    QTest::newRow("with its key") << "http://a.example key=RWQ+b/c="
                                  << "http://a.example"
                                  << "RWQ+b/c=";
    QTest::newRow("http:// alone") << "http://"
                                   << ""
                                   << "";
    QTest::newRow("no scheme") << "games.example"
                               << ""
                               << "";
    QTest::newRow("a blank inside") << "http://a.example/my repo"
                                    << ""
                                    << "";
    // A bad key refuses the whole line. The address is not taken without it.
    QTest::newRow("a key that is no base64") << "http://a.example key=R;W"
                                             << ""
                                             << "";
    QTest::newRow("a user name") << "http://me@a.example"
                                 << ""
                                 << "";
    QTest::newRow("a shell's character") << "http://a.example/$(x)"
                                         << ""
                                         << "";
    // Written to the file, this one entry would become two servers.
    QTest::newRow("two lines") << "http://a.example\nhttp://b.example"
                               << ""
                               << "";
    QTest::newRow("a comment") << "#http://a.example"
                               << ""
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestServerListFile::typedLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    QFETCH(QString, key);
    const std::optional<ServerLine> line = readTypedServerLine(typed);
    // An empty url column stands for a refusal, so the optional must hold a value exactly when the
    // column is not empty.
    QCOMPARE(line.has_value(), !url.isEmpty());
    if (line) {
        QCOMPARE(line->url, url);
        QCOMPARE(line->key, key);
    }
}

// Names the method that a row of the table calls, so that one test body serves all three.
enum class Op { Add, Replace, Remove };
// Qt Test keeps table values in QVariant, which has to know these types before addColumn() and
// QFETCH use them.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(ServerListFile::Edit)

void TestServerListFile::edit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ServerListFile::Edit>("outcome");
    QTest::addColumn<QByteArray>("after");
    using Edit = ServerListFile::Edit;
    const QByteArray list = "# mine\nhttp://a\n\n# work\r\nftp://b key=K\n \nhttp://c";
    QTest::newRow("added at the end, a line feed before it")
        << list << Op::Add << -1 << "http://d/" << Edit::Written << list + "\nhttp://d\n";
    // Empty content means that the file is not created at all, see edit().
    QTest::newRow("added to a missing list")
        << QByteArray() << Op::Add << -1 << "http://d" << Edit::Written << QByteArray("http://d\n");
    // The new line ends as the list's own line does, with a carriage return and a line feed.
    QTest::newRow("added to a CRLF list")
        << QByteArray("http://a\r\n") << Op::Add << -1 << "http://d key=K2" << Edit::Written
        << QByteArray("http://a\r\nhttp://d key=K2\r\n");
    // The whole server line is replaced, so the old key=K goes along with the old address.
    QTest::newRow("replaced in place, its line end kept")
        << list << Op::Replace << 1 << "ftp://e" << Edit::Written
        << QByteArray("# mine\nhttp://a\n\n# work\r\nftp://e\n \nhttp://c");
    // The last line had no line end and gets none.
    QTest::newRow("the last replaced") << list << Op::Replace << 2 << "http://f" << Edit::Written
                                       << QByteArray("# mine\nhttp://a\n\n# work\r\nftp://b "
                                                     "key=K\n \nhttp://f");
    // The server's line goes with its line feed, while the empty line after it stays.
    QTest::newRow("deleted, the comments kept")
        << list << Op::Remove << 0 << "" << Edit::Written
        << QByteArray("# mine\n\n# work\r\nftp://b key=K\n \nhttp://c");
    QTest::newRow("a bad line refused")
        << list << Op::Add << -1 << "http://a b" << Edit::NotAServer << list;
    QTest::newRow("a bad line refused in place")
        << list << Op::Replace << 0 << "" << Edit::NotAServer << list;
    // The list has rows 0 to 2, so 3 is the first one past its end.
    QTest::newRow("a row the list has not")
        << list << Op::Remove << 3 << "" << Edit::NoSuchRow << list;
}

void TestServerListFile::edit()
{
    QFETCH(QByteArray, before);
    QFETCH(Op, op);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.ini"));
    if (!before.isEmpty())
        QVERIFY(writeFile(path, before));
    const ServerListFile file(path);
    const ServerListFile::Edit outcome = op == Op::Add       ? file.add(typed)
                                         : op == Op::Replace ? file.replace(row, typed)
                                                             : file.remove(row);
    // QTEST compares with the column of that name, which is why outcome and after are not fetched
    // above.
    QTEST(outcome, "outcome");
    QFile written(path);
    // Only a list that was missing to begin with may fail to open. Its content is still compared
    // below, so an add that wrote nothing is noticed.
    QVERIFY(written.open(QIODevice::ReadOnly) || before.isEmpty());
    QTEST(written.readAll(), "after");
}

// The line an edit starts from is the server's as written, its key too.
void TestServerListFile::lineOfRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.ini"));
    QVERIFY(writeFile(path, "# http://x\nhttp://a\r\n\nftp://b key=K\n"));
    const ServerListFile file(path);
    // The comment above it takes no row, and the carriage return is not part of the line.
    QCOMPARE(file.line(0), QStringLiteral("http://a"));
    QCOMPARE(file.line(1), QStringLiteral("ftp://b key=K"));
    // A row past the end gives an empty string.
    QCOMPARE(file.line(2), QString());
}

QTEST_APPLESS_MAIN(TestServerListFile)
#include "tst_serverlistfile.moc"
