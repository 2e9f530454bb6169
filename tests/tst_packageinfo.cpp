// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/packageInfoPage.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

class TestPackageInfo : public QObject {
    Q_OBJECT
private slots:
    void page_data();
    void page();
    void installedVersion_data();
    void installedVersion();
    void result_data();
    void result();
    void hash_data();
    void hash();
    void leadingInteger_data();
    void leadingInteger();
    void bigFiles_data();
    void bigFiles();

private:
    // Holds the single i.nfo that bigFiles truncates and writes anew for each row.
    QTemporaryDir dir;
};

static const PageLabels labels{QStringLiteral("Description"),
                               QStringLiteral("What's new"),
                               QStringLiteral("Size"),
                               QStringLiteral("Version"),
                               QStringLiteral("Installed"),
                               QStringLiteral("Language"),
                               QStringLiteral("Download and install now?")};

// Feeds the lines in the order given, which matters because some keys keep their first value and
// others their last.
static PackageInfo parsed(const QStringList& lines, const QString& language)
{
    PackageInfo info(language);
    for (const QString& line : lines)
        info.addLine(line);
    return info;
}

// Closes every expected page, even one built from no known key at all.
static const QString question = QStringLiteral("<b>Download and install now?</b>");

void TestPackageInfo::page_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    // The lines come in another order than the page: description, size, version and language have
    // fixed places whatever the file's order.
    QTest::newRow("four lines, page order")
        << QStringList{"version=1.0", "info=Puzzle", "size=120 Kb", "lng=English"} << "en"
        << "<b>Description</b>:<br/>Puzzle<hr/><b>Size</b>: 120 Kb<br/>"
           "<b>Version</b>: 1.0<br/><b>Language</b>: English<hr/>" +
               question;
    const QString privet = "<b>Description</b>:<br/>Privet<hr/>" + question;
    const QString hello = "<b>Description</b>:<br/>Hello<hr/>" + question;
    // The ru text must win in both orders, so a generic line that comes later may not overwrite
    // it. For another language the ru line must not show, even when it is first.
    QTest::newRow("ru after") << QStringList{"info=Hello", "info.ru=Privet"} << "ru" << privet;
    QTest::newRow("ru before") << QStringList{"info.ru=Privet", "info=Hello"} << "ru" << privet;
    QTest::newRow("other language") << QStringList{"info=Hello", "info.ru=Privet"} << "de" << hello;
    QTest::newRow("other language, ru first")
        << QStringList{"info.ru=Privet", "info=Hello"} << "de" << hello;
    // A second generic description is ignored, unlike a second size below, where the later line
    // replaces the first.
    QTest::newRow("first generic wins") << QStringList{"info=Hello", "info=Bye"} << "en" << hello;
    const QString two = "<b>Version</b>: 2.0<br/>" + question;
    QTest::newRow("blanks around =") << QStringList{"version = 2.0"} << "en" << two;
    // A blank is enough to end the key, so "version 2.0" gives the key version and the value 2.0.
    QTest::newRow("no =") << QStringList{"version 2.0"} << "en" << two;
    // Blanks before the key are not skipped, so this line is not recognised and the page holds
    // only the question.
    QTest::newRow("blank before key") << QStringList{" version=2.0"} << "en" << question;
    QTest::newRow("wrong case") << QStringList{"Version=2.0"} << "en" << question;
    // A bare key counts as given with an empty value: the description block appears empty, and the
    // later info=Late cannot fill it.
    QTest::newRow("info alone, later ignored") << QStringList{"info", "info=Late"} << "en"
                                               << "<b>Description</b>:<br/><hr/>" + question;
    QTest::newRow("second size wins") << QStringList{"size=1", "size=2"} << "en"
                                      << "<b>Size</b>: 2<br/>" + question;
    // Only the blanks around the equals sign are dropped; the two at the end of the value reach
    // the page.
    QTest::newRow("blanks kept inside and at the end")
        << QStringList{"lng=ru, en  "} << "en"
        << "<b>Language</b>: ru, en  <hr/>" + question;
    QTest::newRow("no keys") << QStringList{"", "hello", "E3=x"} << "en" << question;
    // Changes come in the interface's language as the description does,
    // right below it.
    const auto changes = [&](const char* text) {
        // The description and version are fixed here, so each row that uses this must supply
        // info=Game and version=2 in some order.
        return "<b>Description</b>:<br/>Game<hr/><b>What's new</b>:<br/>" +
               QString::fromUtf8(text) + "<hr/><b>Version</b>: 2<br/>" + question;
    };
    QTest::newRow("changes below the description")
        << QStringList{"changes=Faster", "version=2", "info=Game"} << "en" << changes("Faster");
    QTest::newRow("changes, ru after")
        << QStringList{"info=Game", "changes=Faster", "changes.ru=Быстрее", "version=2"} << "ru"
        << changes("Быстрее");
    QTest::newRow("changes, ru before")
        << QStringList{"info=Game", "changes.ru=Быстрее", "changes=Faster", "version=2"} << "ru"
        << changes("Быстрее");
    QTest::newRow("changes, other language")
        << QStringList{"info=Game", "changes.ru=Быстрее", "changes=Faster", "version=2"} << "de"
        << changes("Faster");
    QTest::newRow("changes, first generic wins")
        << QStringList{"info=Game", "changes=Faster", "changes=Later", "version=2"} << "en"
        << changes("Faster");
    // The img tag disappears while the b tag stays, so the text is filtered rather than escaped.
    QTest::newRow("changes tamed")
        << QStringList{"info=Game", "changes=<img src=\"/dev/zero\"><b>x</b>", "version=2"} << "en"
        << changes("<b>x</b>");
    QTest::newRow("changes alone") << QStringList{"changes"} << "en"
                                   << "<b>What's new</b>:<br/><hr/>" + question;
}

void TestPackageInfo::installedVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("line");
    QTest::newRow("a version") << "1.0"
                               << "<b>Installed</b>: 1.0<br/>";
    // An empty version still produces the line; it is missing only when packagePage gets no second
    // argument, as the last check of installedVersion() shows.
    QTest::newRow("none recorded") << ""
                                   << "<b>Installed</b>: <br/>";
    // The installed version is filtered like the texts from the server: the img tag goes and the i
    // tag stays.
    QTest::newRow("tamed") << "<img src=x>1.<i>0</i>"
                           << "<b>Installed</b>: 1.<i>0</i><br/>";
}

void TestPackageInfo::installedVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, line);
    // After the version on the server, before the languages.
    const PackageInfo info = parsed({"version=2.0", "lng=English"}, QStringLiteral("en"));
    QCOMPARE(packagePage(info, labels, version),
             "<b>Version</b>: 2.0<br/>" + line + "<b>Language</b>: English<hr/>" + question);
    QCOMPARE(packagePage(info, labels),
             "<b>Version</b>: 2.0<br/><b>Language</b>: English<hr/>" + question);
}

void TestPackageInfo::page()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, language);
    QFETCH(QString, page);
    QCOMPARE(packagePage(parsed(lines, language), labels), page);
}

void TestPackageInfo::result_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("screens");
    QTest::newRow("file and count") << QStringList{"E2=game.mpkg", "screens=3"} << "game.mpkg" << 3;
    QTest::newRow("no file") << QStringList{"info=x"} << "" << 0;
    QTest::newRow("count in words") << QStringList{"screens=three"} << "" << 0;
    QTest::newRow("empty count") << QStringList{"screens="} << "" << 0;
    // The count is read from the leading digits, so "4 shots" gives 4, while "three" and an empty
    // value give 0.
    QTest::newRow("count then text") << QStringList{"screens=4 shots"} << "" << 4;
    // A negative count is handed on as it is, not raised to 0, so code that uses the count has to
    // allow for it.
    QTest::newRow("negative") << QStringList{"screens=-2"} << "" << -2;
}

void TestPackageInfo::result()
{
    QFETCH(QStringList, lines);
    const PackageInfo info = parsed(lines, QStringLiteral("en"));
    QFETCH(QString, file);
    QCOMPARE(info.packageFile(), file);
    QFETCH(int, screens);
    QCOMPARE(info.screenshotCount(), screens);
}

void TestPackageInfo::hash_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("hash");
    QTest::newRow("none") << QStringList{"E2=game.mpkg", "screens=3"} << false << "";
    // The hash keeps its letters as written: AB12 is not turned into lower case here, so a
    // comparison has to deal with case itself.
    QTest::newRow("after the other keys")
        << QStringList{"E2=game.mpkg", "sha256=AB12"} << true << "AB12";
    QTest::newRow("blanks around =") << QStringList{"sha256 = ab12"} << true << "ab12";
    // An empty sha256 line counts as given, which is different from having no such line.
    QTest::newRow("empty") << QStringList{"sha256="} << true << "";
    QTest::newRow("later line wins") << QStringList{"sha256=1", "sha256=2"} << true << "2";
    QTest::newRow("wrong case") << QStringList{"SHA256=ab12"} << false << "";
}

void TestPackageInfo::hash()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, given);
    QFETCH(QString, hash);
    const PackageInfo info = parsed(lines, QStringLiteral("en"));
    // Checked apart from the text, since value_or below turns a missing hash and an empty one into
    // the same string.
    QCOMPARE(info.packageHash().has_value(), given);
    QCOMPARE(info.packageHash().value_or(QString()), hash);
}

// Big files are written as a head, then up to a size (a sparse run of NULs,
// which is one line), then a tail.
void TestPackageInfo::bigFiles_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("described");
    // The key and equals sign take 5 bytes, so with the newline this line is 6 bytes over
    // MaxInfoLine.
    const QByteArray longLine = "info=" + QByteArray(MaxInfoLine, 'x') + '\n';
    // 5 bytes of key, MaxInfoLine - 6 of text and 1 newline add up to exactly MaxInfoLine, so the
    // newline counts towards the limit.
    const QByteArray fullLine = "info=" + QByteArray(MaxInfoLine - 6, 'x') + '\n';
    // Lines of 64 bytes, each far from special, that fill MaxInfoBytes completely when it is a
    // multiple of 64. With the version line in front, the tail then starts beyond the total.
    const QByteArray filler = (QByteArray(63, 'x') + '\n').repeated(MaxInfoBytes / 64);
    QTest::newRow("line over the limit skipped")
        << "version=1\n" + longLine << qint64(0) << QByteArray("E2=pkg\n") << "pkg"
        << "1" << false;
    QTest::newRow("line at the limit kept")
        << "version=1\n" + fullLine << qint64(0) << QByteArray("E2=pkg\n") << "pkg"
        << "1" << true;
    QTest::newRow("past the total")
        << "version=1\n" + filler << qint64(0) << QByteArray("E2=late\n") << ""
        << "1" << false;
    // The head stops three bytes short of the total, so the limit falls inside a line and the
    // package name must not be taken from it.
    QTest::newRow("line cut by the total")
        << filler.left(MaxInfoBytes - 3) << qint64(0) << QByteArray("E2=cut\n") << ""
        << "" << false;
    // The version before the huge line is still read, but the package name after it lies far
    // beyond the total and must stay empty.
    QTest::newRow("400 MiB in one line")
        << QByteArray("version=1\n") << (qint64(400) << 20) << QByteArray("\nE2=late\n") << ""
        << "1" << false;
}

void TestPackageInfo::bigFiles()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, size);
    QFETCH(QByteArray, tail);
    QFile big(dir.filePath(QStringLiteral("i.nfo")));
    QVERIFY(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
    big.write(head);
    // Rows with size 0 keep the length of their head; without qMax the resize would cut it off.
    QVERIFY(big.resize(qMax(size, big.size())));
    // Resizing does not move the write position, so without this the tail would land inside the
    // run of NULs instead of after it.
    QVERIFY(big.seek(big.size()));
    big.write(tail);
    big.close();
    // A debug line per line read.
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, false);
    rusage before{};
    // ru_maxrss is the highest value the process has reached and never falls, so the difference
    // below shows only growth beyond the earlier peak. The calls therefore sit directly around the
    // read.
    getrusage(RUSAGE_SELF, &before);

    const PackageInfo info = readPackageInfo(big.fileName(), QStringLiteral("en"));

    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The category is shared by the whole process. It is switched back before the checks, since a
    // failing one returns from the function at once.
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, true);
    QTEST(info.packageFile(), "file");
    QTEST(info.versionValue().value_or(QString()), "version");
    // Expected only for the line at the limit: a line that is too long is dropped whole, not
    // shortened to a partial description.
    QTEST(info.descriptionValue().has_value(), "described");
    // The memory peak in KiB: bounded whatever the file (the sanitizers' own
    // bookkeeping included), where reading it whole would take gigabytes.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 64 * 1024,
             qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
}

void TestPackageInfo::leadingInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "12" << 12;
    // Leading blanks, a tab and a plus sign are accepted, and reading stops at the first character
    // that is not a digit.
    QTest::newRow("blanks and sign") << " \t+7x" << 7;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("sign alone") << "-" << 0;
    // Numbers outside int are held at its ends instead of wrapping round or becoming 0.
    QTest::newRow("too large") << "99999999999999999999" << INT_MAX;
    QTest::newRow("too small") << "-99999999999999999999" << INT_MIN;
    // U+0663 is a digit to Unicode and to QChar::isDigit, so the parser has to test for 0 to 9
    // itself.
    QTest::newRow("arabic digits are not digits") << "\u0663" << 0;
}

void TestPackageInfo::leadingInteger()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(PackageInfo::leadingInteger(text), number);
}

// No application object is created, so the code tested here may not depend on an event loop or on
// widgets.
QTEST_APPLESS_MAIN(TestPackageInfo)
#include "tst_packageinfo.moc"
