// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/serverIndex.h"
#include "pathText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QtMath>

// The shortening must give exactly what removing one character at a time
// and re-measuring gives, which is what this oracle does.
static QString shortenOneByOne(QString text, int width, const QFontMetrics& metrics)
{
    // Each round drops one more character: "abcdef" becomes "bcdef" and then "...ef", the next
    // round gives "...f", the one after "...". The second condition ends the loop there, as dots
    // wider than the width would otherwise be cut and put back forever.
    while (width < metrics.horizontalAdvance(text) && text != QLatin1String("...")) {
        text.remove(0, 1);
        text.replace(0, 3, QStringLiteral("..."));
    }
    return text;
}

class TestPathText : public QObject {
    Q_OBJECT
private slots:
    void matchesStepwiseShortening_data();
    void matchesStepwiseShortening();
    void exactFitStaysOnePixelOverShortens();
    void resultRowCutInItsFolder_data();
    void resultRowCutInItsFolder();
};

void TestPathText::matchesStepwiseShortening_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString path = QStringLiteral("http://repo.example.org/ezx/games/arcade/puzzles");
    QTest::newRow("fits") << path << 1000;
    QTest::newRow("info area") << path << 228;
    QTest::newRow("narrow") << path << 60;
    QTest::newRow("dots do not fit") << path << 3;
    QTest::newRow("zero") << path << 0;
    // The result is longer than the text: "ab" loses its first character and the dots replace the
    // other.
    QTest::newRow("short text") << QStringLiteral("ab") << 1;
    QTest::newRow("cyrillic") << QStringLiteral("ftp://сервер.рф/игры/головоломки/новые") << 150;
    QTest::newRow("5000 characters")
        << QString(5000, QLatin1Char('w')) + QStringLiteral("/end") << 228;
    // Narrow and wide letters in turn, so a cut reckoned from an average character width would
    // land in the wrong place.
    QTest::newRow("mixed widths") << QStringLiteral("iiiiiiiiiiWWWWWWWWWWiiiiiiiiiiWWWWWWWWWW")
                                  << 120;
}

void TestPathText::matchesStepwiseShortening()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFont font;
    // A size in pixels keeps the widths from depending on the screen's resolution.
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    const QString shortened = shortenPath(text, width, metrics);
    QCOMPARE(shortened, shortenOneByOne(text, width, metrics));
    if (shortened != text)
        QVERIFY(shortened.startsWith(QLatin1String("...")));
}

void TestPathText::exactFitStaysOnePixelOverShortens()
{
    QFont font;
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("http://127.0.0.1:8080/games/arcade");
    // The limit is the text's own width, which still counts as fitting; one pixel less must cut.
    const int width = metrics.horizontalAdvance(text);
    QCOMPARE(shortenPath(text, width, metrics), text);
    const QString over = shortenPath(text, width - 1, metrics);
    QVERIFY(over.startsWith(QLatin1String("...")));
    // Behind the three dots there must be an unchanged end of the path.
    QVERIFY(text.endsWith(over.mid(3)));
}

void TestPathText::resultRowCutInItsFolder_data()
{
    QTest::addColumn<int>(
        "columns"); // the row's width in characters of a fixed-pitch font, and a half
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    const QString name = QStringLiteral("asteroids");
    const QString folder = QStringLiteral("games/arcade/shooters");
    // An exact fit: 5 for the name, 3 for the separator with its blanks and 12 for the folder make
    // 20.
    QTest::newRow("fits") << 20 << "snake"
                          << "games/arcade"
                          << "snake · games/arcade";
    QTest::newRow("at the root") << 5 << "hello"
                                 << ""
                                 << "hello";
    // Name and separator take 12 of the 24 columns. The folder's cut text fills 11 of the other
    // 12, five characters on either side of the ellipsis; six on both sides would need 13.
    QTest::newRow("folder cut in its middle") << 24 << name << folder << "asteroids · games…oters";
    // 13 less 12 leaves one column, just enough for the ellipsis. With one column less, in the
    // next row, the separator goes as well.
    QTest::newRow("the folder's ellipsis alone") << 13 << name << folder << "asteroids · …";
    QTest::newRow("no room for the folder: the name alone") << 12 << name << folder << name;
    QTest::newRow("the name cut at its end") << 6 << name << folder << "aster…";
    QTest::newRow("a root name cut at its end") << 6 << name << ""
                                                << "aster…";
}

void TestPathText::resultRowCutInItsFolder()
{
    QFETCH(int, columns);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    // QFontInfo tells of the font really found, which may differ from the one asked for. With
    // letters of unequal width the column counts of the rows would mean nothing.
    QVERIFY2(QFontInfo(font).fixedPitch(), "a fixed-pitch font is needed");
    const QFontMetrics metrics(font);
    // Half a character more: a cut that fits exactly would test how the
    // font's fractions of a pixel round on each machine.
    const QFontMetricsF exact(font);
    // Rounded up, as the width is passed in whole pixels. With characters 7.2 pixels wide, 6
    // columns give 43.2 + 3.6 = 46.8, so 47: room for six characters but not for seven.
    const int width = qCeil(exact.horizontalAdvance(QString(columns, QLatin1Char('x'))) +
                            exact.horizontalAdvance(QLatin1Char('x')) / 2);
    // The folder comes before the name here, the reverse of the order in which the row shows them.
    const QString cut =
        cutIndexedRow(IndexedPackage{folder, name, QString(), QString()}, width, metrics);
    QTEST(cut, "text");
    QVERIFY(metrics.horizontalAdvance(cut) <= width);
}

// Fonts and their metrics need a GUI application, which this main creates.
QTEST_MAIN(TestPathText)
#include "tst_pathtext.moc"
