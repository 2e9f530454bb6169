// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZMultiTap.h"
#include "ztestmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

// Checks which characters ZMultiTap gives for the digit keys, how repeated presses turn over one
// letter, and how a pause ends it. press() returns a character together with a flag saying whether
// it replaces the last one or adds to the text; the text itself is kept by the caller, here
// presses(). A letter stays open until another key, commit() or a pause of CommitMs ends it. The
// alphabet and the URL setting are made before the first press.
class TestZMultiTap : public QObject {
    Q_OBJECT

private slots:
    void keyCharacters_data();
    void keyCharacters();
    void presses_data();
    void presses();
    void pauseCommits();
};

// Test data columns store their values through Qt's metatype system, so the type has to be
// declared to it before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(ZMultiTap::Alphabet)

void TestZMultiTap::keyCharacters_data()
{
    QTest::addColumn<ZMultiTap::Alphabet>("alphabet");
    QTest::addColumn<QStringList>("keys");

    // The place in the list is the digit, and each string holds that key's characters in the order
    // of the presses, with the digit itself last.
    QTest::newRow("Latin") << ZMultiTap::Latin
                           << QStringList{" 0",   ".-_1", "abc2",  "def3", "ghi4",
                                          "jkl5", "mno6", "pqrs7", "tuv8", "wxyz9"};
    QTest::newRow("Cyrillic") << ZMultiTap::Cyrillic
                              << QStringList{" 0",    ".-_1",  "абвг2", "дежз3", "ийкл4",
                                             "мноп5", "рсту6", "фхцч7", "шщъы8", "ьэюя9"};
}

void TestZMultiTap::keyCharacters()
{
    QFETCH(ZMultiTap::Alphabet, alphabet);
    QFETCH(QStringList, keys);

    for (int digit = 0; digit <= 9; ++digit)
        QCOMPARE(ZMultiTap::characters(digit, alphabet), keys.at(digit));
    // The numbers just outside 0 to 9 have no key and give an empty string.
    for (const int none : {-1, 10})
        QVERIFY(ZMultiTap::characters(none, alphabet).isEmpty());
}

void TestZMultiTap::presses_data()
{
    QTest::addColumn<ZMultiTap::Alphabet>("alphabet");
    QTest::addColumn<QList<int>>("digits"); // -1: commit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("urlKey");

    QTest::newRow("one press") << ZMultiTap::Latin << QList<int>{4} << "g" << false;
    QTest::newRow("same key cycles") << ZMultiTap::Latin << QList<int>{7, 7, 7, 7} << "s" << false;
    QTest::newRow("then its digit") << ZMultiTap::Latin << QList<int>{2, 2, 2, 2} << "2" << false;
    // Key 2 has four characters, "abc2", so the fifth press is back at "a".
    QTest::newRow("and round again")
        << ZMultiTap::Latin << QList<int>{2, 2, 2, 2, 2} << "a" << false;
    QTest::newRow("another key types on")
        << ZMultiTap::Latin << QList<int>{4, 4, 3, 3} << "he" << false;
    QTest::newRow("commit ends the letter")
        << ZMultiTap::Latin << QList<int>{2, -1, 2} << "aa" << false;
    QTest::newRow("blank") << ZMultiTap::Latin << QList<int>{2, 0, 2} << "a a" << false;
    // Keys 5, 5 give "н", 6, 6 give "с" and 3 gives "д"; the commit makes the next 3 a second "д"
    // instead of "е".
    QTest::newRow("Cyrillic") << ZMultiTap::Cyrillic << QList<int>{5, 5, 6, 6, 3, -1, 3} << "нсдд"
                              << false;
    QTest::newRow("Cyrillic digit")
        << ZMultiTap::Cyrillic << QList<int>{9, 9, 9, 9, 9} << "9" << false;
    QTest::newRow("digits, each press its own")
        << ZMultiTap::Digits << QList<int>{2, 2, 0, 1, 1} << "22011" << false;
    QTest::newRow("key 1 of a name") << ZMultiTap::Latin << QList<int>{1, 1, 1} << "_" << false;
    // The URL setting changes what key 1 offers: its third press gives ":" here and "_" in a name.
    QTest::newRow("key 1 of a URL") << ZMultiTap::Latin << QList<int>{1, 1, 1} << ":" << true;
    QTest::newRow("a URL's key 1 ends with its digit")
        << ZMultiTap::Latin << QList<int>{1, 1, 1, 1, 1, 1, 1} << "1" << true;
    QTest::newRow("a URL's key 1 in Cyrillic")
        << ZMultiTap::Cyrillic << QList<int>{1, 1, 6} << "/р" << true;
    QTest::newRow("a URL's digits") << ZMultiTap::Digits << QList<int>{1, 1} << "11" << true;
}

void TestZMultiTap::presses()
{
    QFETCH(ZMultiTap::Alphabet, alphabet);
    QFETCH(QList<int>, digits);

    QFETCH(bool, urlKey);
    ZMultiTap multiTap;
    multiTap.setAlphabet(alphabet);
    multiTap.setUrlKey(urlKey);
    QString typed;
    for (const int digit : digits) {
        if (digit < 0) {
            multiTap.commit();
            QVERIFY(!multiTap.isOpen());
            continue;
        }
        const ZMultiTap::Tap tap = multiTap.press(digit);
        // Holds for Digits too, where each press adds a character of its own.
        QVERIFY(multiTap.isOpen());
        // For 2, 2 the text goes "a", then empty, then "b". Without the chop it would read "ab".
        if (tap.replaces)
            typed.chop(1);
        typed += tap.character;
    }
    QTEST(typed, "typed");
}

void TestZMultiTap::pauseCommits()
{
    ZMultiTap multiTap;
    QSignalSpy committed(&multiTap, &ZMultiTap::committed);
    QCOMPARE(multiTap.press(2).character, QLatin1Char('a'));
    // Half the pause is short enough for the letter to be still open at the next press.
    QTest::qWait(ZMultiTap::CommitMs / 2);
    // A press within the pause keeps the letter open and starts the pause again.
    QElapsedTimer sinceLastPress;
    // Started before the press, so the measured time cannot come out shorter than the pause that
    // the press begins.
    sinceLastPress.start();
    QVERIFY(multiTap.press(2).replaces);
    QTRY_VERIFY_WITH_TIMEOUT(!multiTap.isOpen(), 3 * ZMultiTap::CommitMs);
    // Coarse timers may fire a little early.
    QVERIFY2(sinceLastPress.elapsed() >= ZMultiTap::CommitMs * 9 / 10,
             qPrintable(QString::number(sinceLastPress.elapsed())));
    // One signal for two presses: the pause begun by the first press was called off by the second.
    QCOMPARE(committed.count(), 1);
    const ZMultiTap::Tap next = multiTap.press(2);
    // After the commit key 2 starts a new letter, "a", where an open one would have gone on to
    // "c".
    QCOMPARE(next.character, QLatin1Char('a'));
    QVERIFY(!next.replaces);
}

ZTEST_MAIN(TestZMultiTap)
#include "tst_zmultitap.moc"
