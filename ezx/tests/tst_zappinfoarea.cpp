// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZKbMainWidget.h"
#include "ZScreen.h"
#include "ztestmain.h"

#include <memory>

// An entry as (kind, id): "icon" or the text.
using Shown = QList<QPair<QString, QString>>;

static Shown shown(const ZAppInfoArea& area, int number)
{
    Shown result;
    for (const ZAppInfoArea::Entry& entry : area.entries(number))
        result.append({entry.isIcon ? QStringLiteral("icon") : entry.text, entry.id});
    return result;
}

class TestZAppInfoArea : public QObject {
    Q_OBJECT

private slots:
    void entriesInOrderAppended();
    void widthOnceLaidOut();
};

void TestZAppInfoArea::entriesInOrderAppended()
{
    ZAppInfoArea area(nullptr, "", 0, ZSkinService::clsZAppInfoArea);
    QPixmap icon(16, 16);
    icon.fill(Qt::red);

    area.appendText(1, "Choise server", "path");
    area.appendText(2, "elsewhere", "other");
    QCOMPARE(shown(area, 1), (Shown{{"Choise server", "path"}}));

    // A notice: the area is emptied, then the icon and the text.
    area.removeArea(1);
    QVERIFY(area.entries(1).isEmpty());
    area.appendIcon(1, icon, "");
    area.appendText(1, "Getting package list...", "");
    QCOMPARE(shown(area, 1), (Shown{{"icon", ""}, {"Getting package list...", ""}}));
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
    QCOMPARE(area->getWidth(1), ZScreen::Width - 12);
}

ZTEST_MAIN(TestZAppInfoArea)
#include "tst_zappinfoarea.moc"
