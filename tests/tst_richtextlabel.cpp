// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "iWidget.h"
#include "richTextLabel.h"

#include <QImage>
#include <QLabel>

// A rich-text label must look and measure as QLabel does with the same
// text, font, alignment and margin, also after any of them changed.
class TestRichTextLabel : public QObject {
    Q_OBJECT
private slots:
    void drawsAsQLabel_data();
    void drawsAsQLabel();
    void followsEachChange();
    void laysOutNoDocumentOfQLabel();
};

struct Look {
    QString text;
    int fontSize;
    Qt::Alignment alignment;
    int margin;
};
Q_DECLARE_METATYPE(Look)

static const QString page = QStringLiteral(
    "<b>Description</b>:<br>A puzzle of <b>falling</b> blocks for the keypad, with twelve "
    "levels and a long word: Unbreakablewordthatisfartoolongforoneline<hr><b>Size</b>: 120 "
    "Kb<br><b>Version</b>: 1.2.3<br><b>Language</b>: English, Русский<hr>Download and install?");
static const QString header = QStringLiteral(
    "<table width=\"240\" border=\"0\" cellspacing=\"0\" cellpadding=\"10\" bgcolor=\"#000000\">"
    "<tr><td align=\"center\">x</td><td width=\"175\" align=\"left\" ><font size=\"3\" "
    "color=\"#eeeeee\"><b>Bundor 1.0</b></font><br><font size=\"2\" color=\"#eeeeee\">by "
    "someone</font></td></tr></table>");

static void shape(QLabel& label, const Look& look, int height)
{
    label.setFixedWidth(240);
    label.setTextFormat(Qt::RichText);
    label.setWordWrap(true);
    label.setMargin(look.margin);
    label.setFont(iWidget::pageFont(look.fontSize));
    label.setText(look.text);
    label.setAlignment(look.alignment);
    label.setMinimumHeight(0);
    label.setMaximumHeight(QWIDGETSIZE_MAX);
    label.setFixedHeight(height);
}

static void compareWithQLabel(RichTextLabel& label, const Look& look, int height)
{
    shape(label, look, height);
    QLabel plain;
    shape(plain, look, height);
    QCOMPARE(label.heightForWidth(240), plain.heightForWidth(240));
    QCOMPARE(label.grab().toImage(), plain.grab().toImage());
}

void TestRichTextLabel::drawsAsQLabel_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("height");
    const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    QTest::newRow("package page, taller than its text") << Look{page, 13, leftTop, 10} << 400;
    QTest::newRow("package page, cut") << Look{page, 13, leftTop, 10} << 60;
    QTest::newRow("centred about page") << Look{page, 17, centred, 10} << 500;
    QTest::newRow("bottom") << Look{QStringLiteral("<p>end</p>"), 13, Qt::AlignBottom, 10} << 90;
    QTest::newRow("header table, no margin") << Look{header, 19, Qt::AlignLeft, 0} << 80;
}

void TestRichTextLabel::drawsAsQLabel()
{
    QFETCH(Look, look);
    QFETCH(int, height);
    RichTextLabel label(nullptr);
    compareWithQLabel(label, look, height);
}

// Laid out once and kept: a new text, font, alignment or margin is laid out anew.
void TestRichTextLabel::followsEachChange()
{
    RichTextLabel label(nullptr);
    Look look{page, 13, Qt::AlignLeft | Qt::AlignTop, 10};
    compareWithQLabel(label, look, 300);
    look.text = QStringLiteral("<p>With this application you can download</p>");
    compareWithQLabel(label, look, 300);
    look.fontSize = 17;
    compareWithQLabel(label, look, 300);
    look.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    compareWithQLabel(label, look, 300);
    look.margin = 0;
    compareWithQLabel(label, look, 300);
}

// Its text is laid out by the label alone: QLabel makes a document of its
// own (a child object) for a rich text, and lays it out as it is set.
void TestRichTextLabel::laysOutNoDocumentOfQLabel()
{
    RichTextLabel label(nullptr);
    label.setWordWrap(true);
    label.setText(page);
    QVERIFY(label.findChildren<QObject*>().isEmpty());
    QVERIFY(label.heightForWidth(240) > 3 * QFontMetrics(label.font()).height());
}

BUNDOR_TEST_MAIN(TestRichTextLabel)
#include "tst_richtextlabel.moc"
