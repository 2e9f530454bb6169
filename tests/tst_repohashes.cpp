// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/fileHash.h"
#include "repo/hashWriter.h"
#include "repo/repoChecker.h"
#include "repoFixture.h"
#include "testFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// bundor-repo add-hashes, and the comparison the program makes before it
// installs a package file.
class TestRepoHashes : public QObject {
    Q_OBJECT
private slots:
    void writesTheLine_data();
    void writesTheLine();
    void packageWithoutFile();
    void matches_data();
    void matches();
};

// The digits come out in lowercase, 64 of them, the form in which add-hashes is expected to write
// them.
static QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

void TestRepoHashes::writesTheLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("said"); // its line, %1 the i.nfo
    const QString wrote = QStringLiteral("wrote %1\n");
    // Hash and size are those of the file p.pkg that writesTheLine creates with the content "p"
    // and a line feed; the two tests have to be changed together.
    const QByteArray line = "sha256=" + sha256("p\n");
    const QByteArray bytes = "bytes=2";
    QTest::newRow("appended") << QByteArray("E2=p.pkg\ninfo=x\n")
                              << "E2=p.pkg\ninfo=x\n" + line + "\n" + bytes + "\n"
                              << wrote;
    QTest::newRow("last line without a line end")
        << QByteArray("E2=p.pkg") << "E2=p.pkg\n" + line + "\n" + bytes + "\n"
        << wrote;
    // The first line of a key is replaced where it stands, later ones go, and a key not yet there
    // is added at the end. So the hash takes the place of 0123, the line with 4567 disappears
    // although it has blanks around its "=", and bytes follows after E2.
    QTest::newRow("old line replaced in its place, later ones dropped")
        << QByteArray("sha256=0123\nE2=p.pkg\nsha256 = 4567\n")
        << line + "\nE2=p.pkg\n" + bytes + "\n"
        << wrote;
    QTest::newRow("old bytes lines replaced as well")
        << QByteArray("bytes=7\nE2=p.pkg\nbytes = x\nsha256=0\n")
        << bytes + "\nE2=p.pkg\n" + line + "\n"
        << wrote;
    // Lines that are written anew take over the CR LF of the file.
    QTest::newRow("line ends kept") << QByteArray("E2=p.pkg\r\nsha256=0\r\nbytes=0\r\ninfo=x\r\n")
                                    << "E2=p.pkg\r\n" + line + "\r\n" + bytes + "\r\ninfo=x\r\n"
                                    << wrote;
    // The byte E9 is not UTF-8 here, and the blanks around size=1 look like a slip; both must come
    // back byte for byte.
    QTest::newRow("other lines untouched")
        << QByteArray(" size=1 \ninfo=caf\xe9\nE2=p.pkg\n")
        << " size=1 \ninfo=caf\xe9\nE2=p.pkg\n" + line + "\n" + bytes + "\n"
        << wrote;
    // Only a file that changed is written, and said to be.
    QTest::newRow("up to date") << "E2=p.pkg\n" + line + "\n" + bytes + "\n"
                                << "E2=p.pkg\n" + line + "\n" + bytes + "\n"
                                << QStringLiteral("kept %1: up to date\n");
}

void TestRepoHashes::writesTheLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir root;
    // The package lies two folders down and no listing is written, so add-hashes has to find it by
    // its i.nfo.
    QVERIFY(QDir().mkpath(root.filePath("games/p")));
    QVERIFY(writeFile(root.filePath("games/p/i.nfo"), before));
    QVERIFY(writeFile(root.filePath("games/p/p.pkg"), "p\n"));
    QString output;
    QTextStream out(&output);
    // Both streams write to the same text, so an unexpected error message would spoil the
    // comparison of the output as well.
    QCOMPARE(HashWriter::addHashes(root.path()).print(out, out), 0);
    out.flush();
    QFETCH(QString, said);
    QCOMPARE(output, said.arg(root.filePath("games/p/i.nfo")));
    QCOMPARE(fileContent(root.filePath("games/p/i.nfo")), after);
}

void TestRepoHashes::packageWithoutFile()
{
    QTemporaryDir root;
    // A copy is needed because add-hashes changes the i.nfo files, and other tests rely on the
    // fixture with its wrong hash.
    QVERIFY(copyTree(QStringLiteral(BUNDOR_TEST_DATA "/repo-bad"), root.path()));
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // Packages that fail turn the status into 1 but do not stop the run: the lines for the others
    // are still written, as the rest of the test shows.
    QCOMPARE(HashWriter::addHashes(root.path()).print(out, err), 1);
    err.flush();
    out.flush();
    for (const char* package : {"dotdot", "noe2"})
        QVERIFY2(errors.contains(root.filePath(package) +
                                 "/i.nfo: names no package file that Bundor would fetch\n"),
                 qPrintable(errors));
    QVERIFY2(errors.contains(root.filePath("nofile") +
                             "/i.nfo: cannot read the package file \"nofile.pkg\"\n"),
             qPrintable(errors));
    // The others got their lines: the tampered package's old hash is replaced.
    QVERIFY2(output.contains("wrote " + root.filePath("tampered/i.nfo")), qPrintable(output));
    const QStringList problems = RepoChecker::check(root.path()).lines();
    // The fixture has other problems that add-hashes does not touch. Without this test an empty
    // list would let the loop below pass without looking at anything.
    QVERIFY(!problems.isEmpty());
    for (const QString& problem : problems)
        QVERIFY2(!problem.contains("sha256") && !problem.contains("bytes"), qPrintable(problem));
}

// The case of the digits and blanks around them do not matter, but the length does: a hash that
// lacks its last digit is no match, and neither is an empty one.
void TestRepoHashes::matches_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("match");
    const QString hash = QString::fromLatin1(sha256("the package\n"));
    QTest::newRow("lowercase") << hash << true;
    QTest::newRow("uppercase") << hash.toUpper() << true;
    QTest::newRow("blanks around") << " \t" + hash + "  " << true;
    QTest::newRow("another file's") << QString::fromLatin1(sha256("other\n")) << false;
    QTest::newRow("cut short") << hash.chopped(1) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestRepoHashes::matches()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("p.pkg"), "the package\n"));
    QFETCH(QString, expected);
    QFETCH(bool, match);
    QCOMPARE(hashMatches(dir.filePath("p.pkg"), expected), match);
    // Runs for every row, the empty hash included: a file that cannot be read must not match even
    // when nothing is expected.
    QVERIFY(!hashMatches(dir.filePath("missing.pkg"), expected));
}

QTEST_APPLESS_MAIN(TestRepoHashes)
#include "tst_repohashes.moc"
