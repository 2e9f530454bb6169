// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/lineReader.h"

#include <QBuffer>
#include <QTest>

// The reader takes 64 KiB blocks after what is left of a line: lines are
// put where a block ends, for the listing's limit of 4 KiB.
static constexpr qint64 MaxLine = 4096;
static constexpr qsizetype BlockEnd = 64 * 1024 + MaxLine;

// Short lines of exactly size bytes in all, line ends included.
static QByteArray filler(qsizetype size)
{
    // Lines of 64 bytes while more than 100 are missing, then one that fills the rest. For 69532
    // bytes that is 1085 lines, or 69440 bytes, and a last one of 92.
    QByteArray lines;
    while (size - lines.size() > 100)
        lines += QByteArray(63, 'f') + '\n';
    if (lines.size() < size)
        lines += QByteArray(size - lines.size() - 1, 'p') + '\n';
    return lines;
}

// Splits without the reader, to have something to compare it with. Each line keeps its line feed,
// and a last line without one is still a line.
static QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, next - start));
        start = next;
    }
    return lines;
}

// The view handed out does not own its bytes, so each line is copied before the reader is asked
// for the next.
static QList<QByteArray> readAll(QIODevice& device, qint64 maxBytes)
{
    LineReader reader(device, MaxLine, maxBytes);
    QList<QByteArray> lines;
    while (const std::optional<QByteArrayView> line = reader.next())
        lines.append(line->toByteArray());
    return lines;
}

// A file that promises more than it gives: reading fails in the middle of a line.
class FailingDevice : public QIODevice {
public:
    // Unbuffered, so QIODevice keeps no read buffer of its own between the reader and readData.
    explicit FailingDevice(const QByteArray& data) : given(data) { open(ReadOnly | Unbuffered); }
    qint64 size() const override { return given.size() + 100; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 length = qMin<qint64>(size, given.size() - pos());
        // Minus one is an error to QIODevice. With 100 bytes still promised by size, this is a
        // failed read and not a normal end.
        if (length <= 0)
            return -1;
        memcpy(data, given.constData() + pos(), size_t(length));
        return length;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray given;
};

class TestLineReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void readErrorEndsTheFile();
};

void TestLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QList<QByteArray>>("expected");
    const qint64 whole = std::numeric_limits<qint64>::max();
    // Ends 100 bytes before the block does, so a line of about 4 KiB put after it lies across the
    // boundary.
    const QByteArray head = filler(BlockEnd - 100);
    // 4096 bytes with the line feed, just allowed; the next one has 4097.
    const QByteArray atLimit = QByteArray(MaxLine - 1, 'a') + '\n';
    const QByteArray overLimit = QByteArray(MaxLine, 'o') + '\n';
    const QByteArray tail = "tail\n";
    QTest::newRow("line at the limit across a block's end")
        << head + atLimit + tail << whole << linesOf(head) + QList{atLimit, tail};
    QTest::newRow("line over the limit across a block's end")
        << head + overLimit + tail << whole << linesOf(head) + QList{tail};
    QTest::newRow("line feed as a block's last byte")
        << filler(BlockEnd) + tail << whole << linesOf(filler(BlockEnd)) + QList{tail};
    // Longer than three blocks, so the reader has to go on skipping across several reads before it
    // finds the next line.
    QTest::newRow("200 KiB in one line")
        << tail + QByteArray(200 * 1024, 'l') + '\n' + tail << whole << QList{tail, tail};
    // The limit counts bytes, whether or not the last is a line feed: 4096 without one are kept,
    // and 4097 in the next row are not.
    QTest::newRow("last line at the limit without its line feed")
        << head + atLimit.chopped(1) + "a" << whole
        << linesOf(head) + QList{atLimit.chopped(1) + "a"};
    QTest::newRow("last line over the limit without its line feed")
        << head + overLimit.chopped(1) + "o" << whole << linesOf(head);
    // Only 10 bytes of the last line fit in the total, and such a piece is not given out as a
    // line.
    QTest::newRow("line cut by the total")
        << head + atLimit << qint64(head.size() + 10) << linesOf(head);
    QTest::newRow("total at a line feed")
        << head + atLimit + tail << qint64(head.size() + atLimit.size())
        << linesOf(head) + QList{atLimit};
    // Here the total and the file end at the same byte, so the last line is whole and counts,
    // unlike the cut one above.
    QTest::newRow("file ending at the total without a line feed")
        << head + "end" << qint64(head.size() + 3) << linesOf(head) + QList<QByteArray>{"end"};
    QTest::newRow("carriage returns and blank lines kept")
        << QByteArray("a\r\n\n\nb") << whole << QList<QByteArray>{"a\r\n", "\n", "\n", "b"};
}

void TestLineReader::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, maxBytes);
    // QBuffer works on the array itself, not on a copy, so text has to live as long as the device.
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QList<QByteArray> got = readAll(device, maxBytes);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
}

void TestLineReader::readErrorEndsTheFile()
{
    FailingDevice device(QByteArray("one\ntwo\nthr"));
    // The three bytes before the error are dropped. At a normal end of file they would have been a
    // last line.
    QCOMPARE(readAll(device, std::numeric_limits<qint64>::max()),
             (QList<QByteArray>{"one\n", "two\n"}));
}

QTEST_APPLESS_MAIN(TestLineReader)
#include "tst_linereader.moc"
