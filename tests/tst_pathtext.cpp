// SPDX-License-Identifier: GPL-2.0-or-later
#include "pathText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

// The shortening must give exactly what removing one character at a time
// and re-measuring gives, which is what this oracle does.
static QString shortenOneByOne(QString text, int width, const QFontMetrics& metrics)
{
    // The second condition ends the loop when even the dots are too wide, as with a width of 0.
    while (width < metrics.horizontalAdvance(text) && text != QLatin1String("...")) {
        // The first pass turns "abcdefgh" into "...efgh": one character is removed and three are
        // overwritten. Later passes remove a dot and overwrite two dots and a character, giving
        // "...fgh", one character less each time.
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
    // Shorter than the dots that replace it, so the result is longer than the text it came from.
    QTest::newRow("short text") << QStringLiteral("ab") << 1;
    QTest::newRow("cyrillic") << QStringLiteral("ftp://сервер.рф/игры/головоломки/новые") << 150;
    QTest::newRow("5000 characters")
        << QString(5000, QLatin1Char('w')) + QStringLiteral("/end") << 228;
    // Narrow and wide letters alternate, so a cut worked out from an average character width would
    // miss the right place.
    QTest::newRow("mixed widths") << QStringLiteral("iiiiiiiiiiWWWWWWWWWWiiiiiiiiiiWWWWWWWWWW")
                                  << 120;
}

void TestPathText::matchesStepwiseShortening()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFont font;
    // A size in pixels keeps the text widths from changing with the screen's resolution.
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
    // Taken from the measured text, so the limit is exact with whatever font the system supplies.
    const int width = metrics.horizontalAdvance(text);
    QCOMPARE(shortenPath(text, width, metrics), text);
    const QString over = shortenPath(text, width - 1, metrics);
    QVERIFY(over.startsWith(QLatin1String("...")));
    // Skips the three dots; what remains must be an unchanged end of the path.
    QVERIFY(text.endsWith(over.mid(3)));
}

// Font metrics need a GUI application object, which this macro creates.
QTEST_MAIN(TestPathText)
#include "tst_pathtext.moc"
