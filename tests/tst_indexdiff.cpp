// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/indexDiff.h"
#include "format/sha256.h"

#include <QTest>

// The index's diff from one release to the next: what index writes gives
// the new index from the old one, and nothing else is taken.
class TestIndexDiff : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
};

static const QByteArray old = "\tchess\t1.0\tChess\n\tgo\t1.0\tGo\ngames\tsnake\t1.0\tSnake\n";

void TestIndexDiff::roundTrip_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("lines"); // of the diff
    // The diff opens with two head lines, followed by one line for each run kept or dropped and
    // one for each line added. Here that is 2 + keep one, drop one, add one, keep one = 6.
    QTest::newRow("one changed") << old << QByteArray(old).replace("go\t1.0", "go\t2.0") << 6;
    QTest::newRow("one added") << old << old + "games\tzork\t1.0\tZork\n" << 4;
    QTest::newRow("one gone") << old << old.mid(old.indexOf('\n') + 1) << 4;
    QTest::newRow("nothing changed") << old << old << 3;
    // There is nothing to keep or drop, so each of the three lines is added: 2 + 3 = 5.
    QTest::newRow("from none") << QByteArray() << old << 5;
    QTest::newRow("to none") << old << QByteArray() << 3;
    // Out of order, the diff is longer, and still right.
    QTest::newRow("unsorted") << old << QByteArray("z\n") + old + "a\n" << 8;
}

void TestIndexDiff::roundTrip()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, result);
    QFETCH(int, lines);
    const QByteArray text = IndexDiff::make(base, result);
    // A diff that dropped the whole base and added the whole result would also round-trip; the
    // line count is what catches it.
    QCOMPARE(text.count('\n'), lines);
    const IndexDiff diff = IndexDiff::parse(text);
    QVERIFY(diff.isValid());
    QCOMPARE(diff.apply(base), result);
    QCOMPARE(diff.result().sha256, Sha256::of({result}).toHex());
}

void TestIndexDiff::refused_data()
{
    const QByteArray changed = QByteArray(old).replace("go\t1.0", "go\t2.0");
    const QByteArray text = IndexDiff::make(old, changed);
    // Takes the first two lines with their line feeds. They belong to the step from old to
    // changed, so a row can put its own steps after a genuine head.
    const QByteArray head = text.left(text.indexOf('\n', text.indexOf('\n') + 1) + 1);
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<bool>("valid");
    QTest::newRow("another base") << text << changed << true;
    // old has three lines, so a step cannot keep four.
    QTest::newRow("past the base") << head + "=4\n" << old << true;
    QTest::newRow("base left over") << head + "=1\n" << old << true;
    // The steps use up the base exactly but give old again, while the head is that of changed.
    QTest::newRow("another result") << head + "=3\n" << old << true;
    QTest::newRow("no result line") << text.left(text.indexOf('\n') + 1) << old << false;
    QTest::newRow("zero") << head + "=0\n=3\n" << old << false;
    QTest::newRow("leading zero") << head + "=03\n" << old << false;
    QTest::newRow("sign") << head + "=+3\n" << old << false;
    QTest::newRow("unknown step") << head + "*3\n" << old << false;
    QTest::newRow("upper-case hash") << text.toUpper() << old << false;
    QTest::newRow("no last line feed") << text.chopped(1) << old << false;
}

void TestIndexDiff::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, base);
    QFETCH(bool, valid);
    const IndexDiff diff = IndexDiff::parse(text);
    QCOMPARE(diff.isValid(), valid);
    // Holds for both kinds of row: text that did not parse, and a well-formed diff that does not
    // fit its base or its result.
    QCOMPARE(diff.apply(base), std::nullopt);
}

QTEST_APPLESS_MAIN(TestIndexDiff)
#include "tst_indexdiff.moc"
