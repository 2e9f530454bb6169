// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/richText.h"

#include <QTest>

// Runs strings of markup through tameRichText() and compares what comes back. Each row of
// filter_data() is one call in filter(), and the match is exact to the character, so quotes and
// attribute order count. limits() feeds in far too much and checks upper bounds alone. The tests
// share no state.
class TestRichText : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void limits();
};

void TestRichText::filter_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tamed");
    QTest::newRow("page markup stays") << "<b>Size</b>: 1<br/><hr/>"
                                       << "<b>Size</b>: 1<br><hr>";
    // Attribute values come back in double quotes, whether they were bare or in single quotes.
    QTest::newRow("font colour and size") << "<font color=#ff0000 size='4'>x</font>"
                                          << "<font color=\"#ff0000\" size=\"4\">x</font>";
    QTest::newRow("huge font size dropped") << "<font size=40>x</font>"
                                            << "<font>x</font>";
    QTest::newRow("relative size dropped") << "<font size=+9>x</font>"
                                           << "<font>x</font>";
    QTest::newRow("image") << "a<img src=/dev/zero>b"
                           << "ab";
    QTest::newRow("image, odd case") << "<IMG SRC=\"/proc/self/mem\"/>"
                                     << "";
    QTest::newRow("style") << "<p style=\"font-size:9000px\">x</p>"
                           << "<p>x</p>";
    QTest::newRow("background") << "<table background=/etc/passwd><tr><td>x</td></tr></table>"
                                << "<table><tr><td>x</td></tr></table>";
    // Attributes are judged one by one: width=20000 goes, while border=1 and the cell's width=50%
    // stay.
    QTest::newRow("wide table")
        << "<table width=20000 border=1><tr><td width=50%>x</td></tr></table>"
        << "<table border=\"1\"><tr><td width=\"50%\">x</td></tr></table>";
    QTest::newRow("link") << "<a href=\"file:///etc\">x</a>"
                          << "x";
    QTest::newRow("unknown tag") << "<blink>x</blink>"
                                 << "x";
    QTest::newRow("comment") << "a<!-- <img src=x> -->b"
                             << "ab";
    QTest::newRow("lone <") << "1 < 2 <b>ok</b>"
                            << "1 &lt; 2 <b>ok</b>";
    QTest::newRow("unterminated tag") << "x <img src=/dev/zero"
                                      << "x &lt;img src=/dev/zero";
    QTest::newRow("entities stay") << "&lt;img&gt; &amp;"
                                   << "&lt;img&gt; &amp;";
    // The single quotes hold the one value red" size="7. Put between double quotes as it is, it
    // would end early and turn into a second attribute, so the colour is dropped.
    QTest::newRow("attribute smuggling") << "<font color='red\" size=\"7'>x</font>"
                                         << "<font>x</font>";
    QTest::newRow("cyrillic text") << "<b>Описание</b>"
                                   << "<b>Описание</b>";
}

void TestRichText::filter()
{
    QFETCH(QString, html);
    QFETCH(QString, tamed);
    QCOMPARE(tameRichText(html), tamed);
}

void TestRichText::limits()
{
    QString rows;
    for (int i = 0; i < 5000; ++i)
        rows += QStringLiteral("<tr><td>x</td></tr>");
    const QString table =
        tameRichText(QStringLiteral("<table>") + rows + QStringLiteral("</table>"));
    // The input has 5000 cells. Only opening tags are counted, so how the cut table is closed is
    // left open.
    QVERIFY(table.count(QStringLiteral("<td>")) <= 400);

    QString nested;
    for (int i = 0; i < 50; ++i)
        nested += QStringLiteral("<table><tr><td>");
    // None of the 50 tables is closed, so each lies inside the one before.
    QVERIFY(tameRichText(nested).count(QStringLiteral("<table>")) <= 3);

    // 1 << 20 is 1048576 characters, against a bound of 65536. Both count UTF-16 units, not bytes.
    const QString megabyte(1 << 20, QLatin1Char('x'));
    QVERIFY(tameRichText(megabyte).size() <= 64 * 1024);
}

QTEST_APPLESS_MAIN(TestRichText)
#include "tst_richtext.moc"
