// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "engine/serverSession.h"
#include "format/richText.h"
#include "iWidget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

// Shows the screen in a window and checks the height of its page, scrolling by keys, and which
// pictures are painted. initTestCase() writes two single-colour pictures and builds one session
// and one screen, which the page tests share; each of them sets its text through showPage(), and
// cleanup() hides the screen again. The header test builds a screen of its own, because the header
// takes the program directory at construction. Pictures are found by grabbing a widget and
// counting the pixels of their colour.
class TestIWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pageHeight_data();
    void pageHeight();
    void scrolling();
    void pageLoadsNoPicture();
    void headerShowsItsIcon_data();
    void headerShowsItsIcon();

private:
    void showPage(const QString& text);

    std::unique_ptr<ServerSession> session; // no server entered: the page fetches nothing
    // Declared after the session it is built with, and so destroyed before it.
    std::unique_ptr<iWidget> screen;
    // Belongs to the screen, and is valid only as long as that lives.
    QScrollArea* scrollView = nullptr;
};

static const QColor headerIconColour(250, 10, 10);
static const QColor pictureColour(10, 250, 10);

static QString pictureFile()
{
    return testProgramDir() + QStringLiteral("picture.png");
}

static int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

static QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1<br/>").arg(i);
    return text;
}

void TestIWidget::initTestCase()
{
    QImage icon(48, 48, QImage::Format_RGB32);
    icon.fill(headerIconColour);
    // The icon has to be on disk before the first screen is built below.
    QVERIFY(icon.save(testProgramDir() + QStringLiteral("Bundor.png")));
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(pictureColour);
    QVERIFY(picture.save(pictureFile()));

    session = std::make_unique<ServerSession>(prog_dir, server);
    screen = std::make_unique<iWidget>(*session);
    scrollView = screen->findChild<QScrollArea*>(QStringLiteral("ScrollView"));
    QVERIFY(scrollView);
}

void TestIWidget::cleanup()
{
    screen->hide();
}

void TestIWidget::showPage(const QString& text)
{
    screen->pageLabel->setText(text);
    screen->Show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
}

void TestIWidget::pageHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("longer");
    // In this order: the first page is shown before the screen was ever laid
    // out, and a short page follows a long one.
    QTest::newRow("empty, the first page") << "" << false;
    QTest::newRow("many lines") << lines(60) << true;
    QTest::newRow("one line after many") << "x" << false;
}

void TestIWidget::pageHeight()
{
    QFETCH(QString, text);
    QFETCH(bool, longer);
    showPage(text);
    const int visible = scrollView->viewport()->height();
    // Guards the comparisons that follow: a viewport not yet laid out could make them pass or fail
    // for no good reason.
    QVERIFY(visible > 100);
    if (longer) {
        // A long page is as tall as its text needs at a width of 240, neither cut nor padded.
        QCOMPARE(screen->pageLabel->height(), screen->pageLabel->heightForWidth(240));
        QVERIFY(screen->pageLabel->height() > visible);
    } else {
        // A short page is stretched to fill the viewport exactly, so there is nothing to scroll,
        // even straight after a long page.
        QCOMPARE(screen->pageLabel->height(), visible);
        QCOMPARE(scrollView->verticalScrollBar()->maximum(), 0);
    }
}

void TestIWidget::scrolling()
{
    showPage(lines(60));
    QScrollBar* bar = scrollView->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(screen.get(), Qt::Key_Up);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(screen.get(), Qt::Key_Down);
    QTest::keyClick(screen.get(), Qt::Key_Down);
    // Each key press moves the page by 20 pixels, so two make 40, and the Up before them left no
    // debt at the top.
    QCOMPARE(bar->value(), 40);
    QTest::keyClick(screen.get(), Qt::Key_Up);
    QCOMPARE(bar->value(), 20);
    // The division rounds down, so the 2 makes sure the end is reached and passed; the bar must
    // then stop at its maximum.
    for (int i = 0; i < bar->maximum() / 20 + 2; ++i)
        QTest::keyClick(screen.get(), Qt::Key_Down);
    QCOMPARE(bar->value(), bar->maximum());
    // bottom() is the last row inside the label, hence the - 1: at the end of scrolling the page's
    // last row lies on the viewport's last row.
    QCOMPARE(screen->pageLabel->geometry().bottom(), scrollView->viewport()->height() - 1);
}

// Page text normally reaches the label filtered (no <img> survives); the
// screen itself does not hold when it is not.
void TestIWidget::pageLoadsNoPicture()
{
    // A label reads an <img> file by itself, whatever resource provider is
    // set: the page text the program shows has such tags filtered out.
    showPage(tameRichText(QStringLiteral("before<img src=\"%1\">after").arg(pictureFile())));
    // grab() paints the whole label, including what is scrolled out of view. A loaded picture
    // would show up as as many as 100 * 100 pixels.
    QCOMPARE(pixelsOf(screen->pageLabel->grab().toImage(), pictureColour), 0);
}

void TestIWidget::headerShowsItsIcon_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::newRow("plain") << QString();
    QTest::newRow("blank") << QStringLiteral("my prog/");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"/");
    // Pasted in raw, # and ? would end a URL's path, %20 and &amp; would be decoded, and the quote
    // and angle brackets could break the markup.
    QTest::newRow("URL and markup characters") << QStringLiteral("a#b?c%20d&amp;e'<f>/");
}

// The header is built from the program directory at construction.
void TestIWidget::headerShowsItsIcon()
{
    QFETCH(QString, programDir);
    const QString saved = prog_dir;
    prog_dir = testProgramDir() + programDir;
    QVERIFY(QDir().mkpath(prog_dir));
    // The result is not checked: in the plain row source and target are the same file, and
    // QFile::copy() does not overwrite.
    QFile::copy(testProgramDir() + QStringLiteral("Bundor.png"),
                prog_dir + QStringLiteral("Bundor.png"));
    iWidget page(*session);
    // The header has been built by now, so the shared directory can go back before the page is
    // shown.
    prog_dir = saved;
    page.pageLabel->setText(QStringLiteral("x"));
    page.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget* header = page.findChild<QLabel*>(QStringLiteral("headerLabel"));
    QVERIFY(header);
    // More than half of the icon's 2304 pixels, so over 1152, must have its exact colour, which
    // leaves room for blended edges.
    QVERIFY(pixelsOf(header->grab().toImage(), headerIconColour) > 48 * 48 / 2);
}

BUNDOR_TEST_MAIN(TestIWidget)
#include "tst_iwidget.moc"
