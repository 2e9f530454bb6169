// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/textHelpers.h"
#include "progressBar.h"

#include <QTest>

// Checks the small text functions: splitting a path, decoding bytes from three encodings, and
// writing sizes and progress. Most cases are rows of a table, which Qt Test takes from the _data
// slot and runs one by one through the slot of the same name, where the columns are fetched by
// name and type. The path and decoding functions take plain C strings, so their input ends at the
// first NUL. The slots share no state, and none of them needs an event loop.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void pathParts_data();
    void pathParts();
    void nonAsciiBytesComeBack();
    void decoders_data();
    void decoders();
    void progressText_data();
    void progressText();
    void sizeTextInTheInterfacesWords();
};

void TestHelpers::pathParts_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mime");
    QTest::newRow("directories") << QByteArray("/mmc/app/Bundor") << "/mmc/app/"
                                 << "Bundor"
                                 << "";
    // Without a slash the file part is empty too: the name is not returned as a file.
    QTest::newRow("bare name") << QByteArray("Bundor") << ""
                               << ""
                               << "";
    QTest::newRow("ends with slash") << QByteArray("a/b/") << "a/b/"
                                     << ""
                                     << "";
    QTest::newRow("slash and name") << QByteArray("/name") << "/"
                                    << "name"
                                    << "";
    // The type is what follows the last dot, so "gz" and not "tar.gz".
    QTest::newRow("two dots") << QByteArray("x/pkg.tar.gz") << "x/"
                              << "pkg.tar.gz"
                              << "gz";
    QTest::newRow("ends with dot") << QByteArray("x/name.") << "x/"
                                   << "name."
                                   << "";
    // The last dot is looked for in the whole path, not just in the file name, so a dot in a
    // folder gives a type with a slash in it.
    QTest::newRow("dot in directory") << QByteArray("a.d/file") << "a.d/"
                                      << "file"
                                      << "d/file";
    QTest::newRow("empty") << QByteArray("") << ""
                           << ""
                           << "";
}

void TestHelpers::pathParts()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, path);
    QCOMPARE(kGetPath(input.constData()), path);
    QFETCH(QString, file);
    QCOMPARE(kGetFile(input.constData()), file);
    QFETCH(QString, mime);
    QCOMPARE(kGetMime(input.constData()), mime);
}

void TestHelpers::nonAsciiBytesComeBack()
{
    // Each byte becomes one Latin-1 character, which is why toLatin1() gives the same bytes back.
    // The \xff\x80 is not valid UTF-8, so decoding the path as UTF-8 would lose it.
    const QByteArray path = "/\xd0\xbf\xd0\xb0/\xff\x80name.\xc3\xa9";
    QCOMPARE(kGetPath(path.constData()).toLatin1(), QByteArray("/\xd0\xbf\xd0\xb0/"));
    QCOMPARE(kGetFile(path.constData()).toLatin1(), QByteArray("\xff\x80name.\xc3\xa9"));
    QCOMPARE(kGetMime(path.constData()).toLatin1(), QByteArray("\xc3\xa9"));
    QCOMPARE(kGetPath(nullptr), QString());
}

void TestHelpers::decoders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("decoded");
    // "Да" ("yes") in each encoding; the "І" of KOI8-U is what sets it apart from KOI8-R.
    QTest::newRow("utf-8") << QByteArray("\xd0\x94\xd0\xb0") << "UTF" << QStringLiteral("Да");
    QTest::newRow("cp1251") << QByteArray("\xc4\xe0") << "ANSI" << QStringLiteral("Да");
    QTest::newRow("koi8-u") << QByteArray("\xe4\xc1\xb6") << "KOI" << QStringLiteral("ДаІ");
    // The byte 0xff never occurs in UTF-8 and turns into the replacement character, while the text
    // before it is kept.
    QTest::newRow("invalid utf-8") << QByteArray("a\xff") << "UTF" << QStringLiteral("a\ufffd");
    // The length is given because the array would otherwise end at the NUL already, and the row
    // would not test where the decoder stops.
    QTest::newRow("stops at NUL") << QByteArray("ab\0cd", 5) << "UTF" << QStringLiteral("ab");
}

void TestHelpers::decoders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    // Any name other than UTF and ANSI falls through to KOI, so a misspelt codec in a row would be
    // decoded as KOI without an error.
    const QString text = codec == QLatin1String("UTF")    ? UTF(bytes.constData())
                         : codec == QLatin1String("ANSI") ? ANSI(bytes.constData())
                                                          : KOI(bytes.constData());
    QFETCH(QString, decoded);
    QCOMPARE(text, decoded);
}

// The progress strip gives sizes as a package page's size line does, in
// bytes below a kilobyte (not "0 Kb / 0 Kb" of a small package).
void TestHelpers::progressText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // A total of -1 leaves out both the second size and the percentage. 655360 / 1024 is 640.
    QTest::newRow("total unknown") << qint64(655360) << qint64(-1) << "640 Kb";
    QTest::newRow("nothing yet") << qint64(0) << qint64(-1) << "0 bytes";
    // The percentage is cut, not rounded up: 40 of 259 is 15.4, and in the "Kb of Mb" row 21.8
    // gives 21%.
    QTest::newRow("below a kilobyte") << qint64(40) << qint64(259) << "40 bytes / 259 bytes  15%";
    QTest::newRow("just below a kilobyte") << qint64(1023) << qint64(-1) << "1023 bytes";
    QTest::newRow("a kilobyte") << qint64(1024) << qint64(-1) << "1 Kb";
    // 1535 / 1024 is just under 1.5 and goes down. One byte more is exactly 1.5 and goes up.
    QTest::newRow("rounded to the nearest Kb") << qint64(1535) << qint64(-1) << "1 Kb";
    QTest::newRow("rounded up to the nearest Kb") << qint64(1536) << qint64(-1) << "2 Kb";
    QTest::newRow("just below a megabyte") << qint64(1047039) << qint64(-1) << "1022 Kb";
    // 1048064 is 1023.5 Kb, which would round to 1024, so the unit changes although the size is
    // still 512 bytes short of a megabyte. The row before, at 1022.5 less one byte, stays in Kb.
    QTest::newRow("would round to 1024 Kb") << qint64(1048064) << qint64(-1) << "1.0 Mb";
    QTest::newRow("Kb of Mb") << qint64(655360) << qint64(3000000) << "640 Kb / 2.9 Mb  21%";
    QTest::newRow("done") << qint64(3000000) << qint64(3000000) << "2.9 Mb / 2.9 Mb  100%";
    // 5 << 30 does not fit in 32 bits, hence the 64-bit constant. Megabytes are the largest unit,
    // so the number just grows.
    QTest::newRow("large") << qint64(5) << qint64(Q_INT64_C(5) << 30) << "5 bytes / 5120.0 Mb  0%";
}

void TestHelpers::progressText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QTEST(ProgressBar::text(received, total), "text");
}

void TestHelpers::sizeTextInTheInterfacesWords()
{
    // The words are given in the order bytes, Kb, Mb. Only the words change with the language: the
    // megabyte size below keeps its decimal point.
    const SizeUnits russian{QStringLiteral("байт"), QStringLiteral("Кб"), QStringLiteral("Мб")};
    QCOMPARE(sizeText(259, russian), QStringLiteral("259 байт"));
    QCOMPARE(sizeText(26 * 1024, russian), QStringLiteral("26 Кб"));
    QCOMPARE(sizeText(3 << 20, russian), QStringLiteral("3.0 Мб"));
}

QTEST_APPLESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
