// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/listing.h"

#include "format/lineEnd.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Entries past a decoding batch of 64 KiB: names of 60 bytes, line feed included.
static QByteArray filler(int lines)
{
    // The number is padded to 59 characters, so each name is different and any mix-up shows. 1200
    // such lines take 72000 bytes, more than one batch of 65536.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray::number(i).rightJustified(59, 'f') + '\n';
    return text;
}

// The names that filler writes, without line feeds; the padding must be the same in both.
static QStringList fillerEntries(int lines)
{
    QStringList entries;
    for (int i = 0; i < lines; ++i)
        entries += QString::number(i).rightJustified(59, QLatin1Char('f'));
    return entries;
}

class TestListing : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void dotDotComponent_data();
    void dotDotComponent();
};

void TestListing::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    // The leading slash of a folder stays in the entry.
    QTest::newRow("folders and packages")
        << QByteArray("/games\nsnake\n") << QStringList{"/games", "snake"};
    QTest::newRow("last line without its feed") << QByteArray("a\nb") << QStringList{"a", "b"};
    // The line end goes first, with its carriage return if there is one, then at most one blank.
    // So b with two blanks keeps one, and a line with a single blank becomes an empty entry that
    // still counts.
    QTest::newRow("line ends and one trailing blank")
        << QByteArray("a \r\nb  \n\r\n \n") << QStringList{"a", "b ", "", ""};
    QTest::newRow("UTF-8") << QByteArray("/\xd0\xb8\xd0\xb3\xd1\x80\xd1\x8b\nna\xc3\xafve\n")
                           << QStringList{QStringLiteral("/игры"), QStringLiteral("naïve")};
    // Each bad byte is a replacement character where it stands, never
    // swallowing the line feed or the next entry.
    QTest::newRow("bad bytes stay in their entry")
        << QByteArray("a\xff\n\xc3\n\xe2\x82\n\xe2\x82 \nb\xc3 \nlast\xc3")
        << QStringList{QStringLiteral("a\ufffd"),      QStringLiteral("\ufffd"),
                       QStringLiteral("\ufffd\ufffd"), QStringLiteral("\ufffd\ufffd"),
                       QStringLiteral("b\ufffd"),      QStringLiteral("last\ufffd")};
    // The length is given because the text has a NUL in it: 8 bytes for the first line and 5 for
    // the second.
    QTest::newRow("NUL in a name")
        << QByteArray("has\0nul\nnext\n", 13)
        << QStringList{QStringLiteral("has") + QChar(0) + QStringLiteral("nul"), "next"};
    // With its line feed the line is one byte over the limit. It leaves no empty entry behind.
    QTest::newRow("too long a line is left out")
        << QByteArray("a\n" + QByteArray(MaxListingLine, 'x') + "\nb\n") << QStringList{"a", "b"};
    // A sequence cut where a decoding batch ends would break a name in two.
    QTest::newRow("past a batch") << filler(1200) + "\xd0\xb8\n" + filler(1200)
                                  << fillerEntries(1200) + QStringList{QStringLiteral("и")} +
                                         fillerEntries(1200);
}

void TestListing::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    QFile listing(dir.filePath(QStringLiteral("list")));
    QVERIFY(listing.open(QIODevice::WriteOnly));
    listing.write(file);
    // Closed before reading, so that all bytes have reached the file.
    listing.close();
    QStringList read = readListing(listing.fileName());
    QCOMPARE(read, entries);
    // Read a batch at a time, each entry is what its line gives alone.
    QStringList alone;
    // The pieces have no line feed, so the limit is tested with less-than: a piece of
    // MaxListingLine bytes would be over it with its feed.
    for (const QByteArray& line : file.split('\n'))
        if (line.size() < MaxListingLine)
            alone += listingEntry(withoutLineEnd(QByteArrayView(line)));
    // Splitting gives an empty piece after a final line feed, which is not an entry.
    if (file.endsWith('\n'))
        alone.removeLast();
    QCOMPARE(read, alone);
    // Entries are strings of their own: changing one leaves the others be.
    if (read.size() > 1) {
        read[0].append(QLatin1Char('!'));
        QCOMPARE(read[1], entries[1]);
        QCOMPARE(read[0], entries[0] + QLatin1Char('!'));
        // One past the last character: each entry must have its own terminator, not the first
        // character of whatever follows it.
        QCOMPARE(read[1].utf16()[read[1].size()], u'\0');
    }
}

// Only a component of exactly two dots between slashes or at either end is refused; more dots or
// other characters beside them make it an ordinary name.
void TestListing::dotDotComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("alone") << ".." << true;
    QTest::newRow("first") << "../x" << true;
    QTest::newRow("last") << "x/.." << true;
    QTest::newRow("middle") << "a/../b" << true;
    QTest::newRow("leading slash") << "/.." << true;
    QTest::newRow("in a name") << "a..b" << false;
    QTest::newRow("three dots") << "..." << false;
    QTest::newRow("dot") << "./x" << false;
    QTest::newRow("prefix") << "..x/y" << false;
    QTest::newRow("empty") << "" << false;
}

void TestListing::dotDotComponent()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(hasDotDotComponent(name), refused);
}

QTEST_APPLESS_MAIN(TestListing)
#include "tst_listing.moc"
