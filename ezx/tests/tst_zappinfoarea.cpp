// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZKbMainWidget.h"
#include "ZScreen.h"
#include "ztestmain.h"

#include <QFontMetrics>

#include <memory>

// An entry as (kind, id): "icon" or the text.
using Shown = QList<QPair<QString, QString>>;

// Reduces the entries to pairs that QCOMPARE can compare. The picture itself is dropped, so a test
// that cares which icon is stored has to compare cache keys.
static Shown shown(const ZAppInfoArea& area, int number)
{
    Shown result;
    for (const ZAppInfoArea::Entry& entry : area.entries(number))
        result.append({entry.isIcon ? QStringLiteral("icon") : entry.text, entry.id});
    return result;
}

// Checks the numbered areas' contents, then how a row is fitted: the font shrinks from 15 pixels
// to 11, and text still too wide scrolls once to its end.
class TestZAppInfoArea : public QObject {
    Q_OBJECT

private slots:
    void entriesInOrderAppended();
    void widthOnceLaidOut();
    void fitting_data();
    void fitting();
    void scrollsOnceToTheEnd();
    void replacedRowStopsScrolling();

private:
    // Keeps the screen alive after shownArea() returns. The next call replaces it, so an area from
    // an earlier call must not be used after that.
    std::unique_ptr<ZKbMainWidget> testScreen;
    ZAppInfoArea* shownArea();
};

// A fresh area on a shown screen, with the 15-pixel font of the program's window.
ZAppInfoArea* TestZAppInfoArea::shownArea()
{
    testScreen =
        std::make_unique<ZKbMainWidget>(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    QFont font;
    font.setPixelSize(15);
    testScreen->setFont(font);
    auto* area = new ZAppInfoArea(testScreen.get(), "", 0, ZSkinService::clsZAppInfoArea);
    testScreen->setTitleBarWidget(area);
    testScreen->show();
    // QVERIFY cannot return from a function with a result, so failure is passed on as null for the
    // caller to verify.
    if (!QTest::qWaitForWindowExposed(ZScreen::instance()))
        return nullptr;
    return area;
}

static int widthAt(const QString& text, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The longest run of "n" that is at most width pixels wide at pixelSize.
static QString runOfWidth(int width, int pixelSize)
{
    QString text;
    // Stops just before the limit, so one more "n" is sure to exceed width. The "a pixel too wide"
    // row depends on that.
    while (widthAt(text + QLatin1Char('n'), pixelSize) <= width)
        text += QLatin1Char('n');
    return text;
}

void TestZAppInfoArea::entriesInOrderAppended()
{
    ZAppInfoArea area(nullptr, "", 0, ZSkinService::clsZAppInfoArea);
    QPixmap icon(16, 16);
    icon.fill(Qt::red);

    area.appendText(1, "Choise server", "path");
    // The second area holds text throughout, to show that reading or emptying the first leaves it
    // alone.
    area.appendText(2, "elsewhere", "other");
    QCOMPARE(shown(area, 1), (Shown{{"Choise server", "path"}}));

    // A notice: the area is emptied, then the icon and the text.
    area.removeArea(1);
    QVERIFY(area.entries(1).isEmpty());
    area.appendIcon(1, icon, "");
    area.appendText(1, "Getting package list...", "");
    QCOMPARE(shown(area, 1), (Shown{{"icon", ""}, {"Getting package list...", ""}}));
    // Equal cache keys mean that the entry holds this very pixmap and not just some icon.
    QCOMPARE(area.entries(1).first().icon.cacheKey(), icon.cacheKey());
    QCOMPARE(shown(area, 2), (Shown{{"elsewhere", "other"}}));
}

void TestZAppInfoArea::widthOnceLaidOut()
{
    ZKbMainWidget screen(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    auto* area = new ZAppInfoArea(&screen, "", 0, ZSkinService::clsZAppInfoArea);
    screen.setTitleBarWidget(area);
    QCOMPARE(area->getWidth(1), 0);

    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    QCOMPARE(area->geometry(), QRect(0, 0, ZScreen::Width, area->sizeHint().height()));
    // The row is 12 pixels narrower than the screen; fitting_data() computes its widths from the
    // same figure.
    QCOMPARE(area->getWidth(1), ZScreen::Width - 12);
}

void TestZAppInfoArea::fitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    const int width = ZScreen::Width - 12;
    QTest::newRow("fits") << runOfWidth(width, 15) << 15;
    QTest::newRow("a pixel too wide") << runOfWidth(width, 15) + QLatin1Char('n') << 14;
    QTest::newRow("fits the smallest size") << runOfWidth(width, 11) << 11;
}

// The largest size at which the row fits, and it all shows.
void TestZAppInfoArea::fitting()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    ZAppInfoArea* area = shownArea();
    QVERIFY(area);
    area->appendText(1, text, "");
    QCOMPARE(area->textFit().pixelSize, pixelSize);
    QCOMPARE(area->textFit().overflow, 0);
    QVERIFY(!area->isScrolling());
    QCOMPARE(area->entries(1).last().text, text);
}

void TestZAppInfoArea::scrollsOnceToTheEnd()
{
    ZAppInfoArea* area = shownArea();
    QVERIFY(area);
    // The text is too wide even at 11 pixels, so shrinking cannot save it. The run may end up to
    // one "n" short of the 40 extra pixels, which is why the overflow below is measured.
    const QString text = runOfWidth(area->getWidth(1) + 40, 11);
    area->appendText(1, text, "");
    const ZAppInfoArea::TextFit fit = area->textFit();
    QCOMPARE(fit.pixelSize, 11);
    QCOMPARE(fit.overflow, widthAt(text, 11) - area->getWidth(1));
    QCOMPARE(fit.offset, 0);
    QVERIFY(area->isScrolling());
    // The waiting macro runs the event loop, which lets the scroll advance. It ends when the
    // offset equals the overflow, where the end of the text meets the row's right edge.
    QTRY_COMPARE_WITH_TIMEOUT(area->textFit().offset, fit.overflow, 5000);
    QVERIFY(!area->isScrolling());
}

void TestZAppInfoArea::replacedRowStopsScrolling()
{
    ZAppInfoArea* area = shownArea();
    QVERIFY(area);
    area->appendText(1, runOfWidth(area->getWidth(1) + 40, 11), "");
    // The scroll must have moved first, or the zero offset checked at the end would prove nothing
    // about a reset.
    QTRY_VERIFY(area->textFit().offset > 0);
    area->removeArea(1);
    QVERIFY(!area->isScrolling());
    area->appendText(1, "Sucess", "");
    QCOMPARE(area->textFit().pixelSize, 15);
    QCOMPARE(area->textFit().offset, 0);
    QVERIFY(!area->isScrolling());
}

ZTEST_MAIN(TestZAppInfoArea)
#include "tst_zappinfoarea.moc"
