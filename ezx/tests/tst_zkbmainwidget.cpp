// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZSoftKey.h"
#include "ztestmain.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

// Records the keys that reach the screen's own handler.
class KeyScreen : public ZKbMainWidget {
    Q_OBJECT
public:
    KeyScreen() : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "KeyScreen", 3) {}
    QList<int> keys;
    int clicks = 0;

public slots:
    // setClickedSlot() is given this by name through SLOT(), so it has to stay a slot with this
    // signature.
    void clicked() { ++clicks; }

protected:
    // The base handler is not called, so a key is only recorded here. One taken earlier, by a soft
    // key's action for example, never shows up in keys.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// Checks where keys and clicks end up on a screen and how the screen divides its area. init()
// makes a screen without a soft-key bar and a menu attached to nothing; each test adds the parts
// it needs and calls showScreen() before it sends input or reads a geometry, as the layout has
// placed nothing until then.
class TestZKbMainWidget : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void softKeyRule_data();
    void softKeyRule();
    void clickOnBarHalves_data();
    void clickOnBarHalves();
    void keysFromFocusedListReachScreen_data();
    void keysFromFocusedListReachScreen();
    void contentArea_data();
    void contentArea();
    void titleBarWidgetTakesTitlePlace();
    void toolkitAddsNoLabels();

private:
    void showScreen();

    std::unique_ptr<KeyScreen> screen;
    ZOptionsMenu* menu = nullptr;
};

void TestZKbMainWidget::init()
{
    screen = std::make_unique<KeyScreen>();
    QRect noRect(0, 0, -1, -1);
    menu = new ZOptionsMenu(noRect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
    menu->insertItem("Entry", nullptr, nullptr, true, 0, 0);
}

void TestZKbMainWidget::cleanup()
{
    // A menu given to the bar has a parent and goes with the screen; one never attached has to be
    // deleted here. The parent must be read before the screen is reset, while the menu still
    // exists in either case.
    if (!menu->parent())
        delete menu;
    screen.reset();
}

void TestZKbMainWidget::showScreen()
{
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
}

void TestZKbMainWidget::softKeyRule_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action"); // menu, slot, disabled slot, none, no bar
    QTest::addColumn<bool>("reachesScreen");

    // The rule is the same on both sides: a key that opens a menu or calls a slot ends there,
    // while with the slot disabled, no action set or no bar at all it goes on to the screen's own
    // handler.
    for (int key : {int(Qt::Key_F1), int(Qt::Key_F2)}) {
        const char* side = key == Qt::Key_F1 ? "left" : "right";
        QTest::addRow("%s: menu", side) << key << "menu" << false;
        QTest::addRow("%s: slot", side) << key << "slot" << false;
        QTest::addRow("%s: disabled slot", side) << key << "disabled slot" << true;
        QTest::addRow("%s: no action", side) << key << "none" << true;
        QTest::addRow("%s: no soft-key bar", side) << key << "no bar" << true;
    }
}

void TestZKbMainWidget::softKeyRule()
{
    QFETCH(int, key);
    QFETCH(QString, action);
    QFETCH(bool, reachesScreen);

    const auto side = key == Qt::Key_F1 ? ZSoftKey::LEFT : ZSoftKey::RIGHT;
    // getSoftKey(true) makes the bar and getSoftKey(false) only looks for one, giving null if
    // there is none, so the "no bar" rows must not ask with true.
    if (action != "no bar") {
        ZSoftKey* bar = screen->getSoftKey(true);
        QCOMPARE(screen->getSoftKey(false), bar);
        if (action == "menu")
            bar->setOptMenu(side, menu);
        if (action == "slot" || action == "disabled slot")
            bar->setClickedSlot(side, screen.get(), SLOT(clicked()));
        if (action == "disabled slot")
            bar->disableClickedSlot(side);
    }
    QCOMPARE(screen->getSoftKey(false) != nullptr, action != "no bar");
    showScreen();

    // Sent to the window and not to the screen widget, so that the key passes through the focus
    // and the soft-key handling as one from the platform does.
    QTest::keyClick(ZScreen::instance()->windowHandle(), Qt::Key(key));
    QCOMPARE(menu->isOpen(), action == "menu");
    QCOMPARE(screen->clicks, action == "slot" ? 1 : 0);
    QCOMPARE(screen->keys, reachesScreen ? QList<int>{key} : QList<int>{});
}

void TestZKbMainWidget::clickOnBarHalves_data()
{
    QTest::addColumn<bool>("leftHalf");

    QTest::newRow("left half: the menu") << true;
    QTest::newRow("right half: the slot") << false;
}

void TestZKbMainWidget::clickOnBarHalves()
{
    QFETCH(bool, leftHalf);

    ZSoftKey* bar = screen->getSoftKey(true);
    bar->setOptMenu(ZSoftKey::LEFT, menu);
    bar->setClickedSlot(ZSoftKey::RIGHT, screen.get(), SLOT(clicked()));
    showScreen();
    // Read after showScreen(), when the layout has given the bar its width: on a bar 240 wide the
    // clicks land at 10 and 230.
    const int x = leftHalf ? 10 : bar->width() - 10;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
    QCOMPARE(menu->isOpen(), leftHalf);
    QCOMPARE(screen->clicks, leftHalf ? 0 : 1);
}

void TestZKbMainWidget::keysFromFocusedListReachScreen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("arrives");

    QTest::newRow("left soft key") << int(Qt::Key_F1) << int(Qt::Key_F1);
    QTest::newRow("right soft key") << int(Qt::Key_F2) << int(Qt::Key_F2);
    QTest::newRow("back") << int(Qt::Key_F3) << int(Qt::Key_F3);
    // The only key here that changes on its way: the screen's handler gets Key_F3 for it, so a
    // screen need not know both.
    QTest::newRow("Backspace is back") << int(Qt::Key_Backspace) << int(Qt::Key_F3);
}

void TestZKbMainWidget::keysFromFocusedListReachScreen()
{
    QFETCH(int, key);
    QFETCH(int, arrives);

    auto* list = new ZListBox(screen.get(), 0, ZSkinService::clsZListBox);
    list->insertItem(new ZListBoxItem(list, "%I%M"));
    screen->getVBoxLayout()->addWidget(list);
    // This bar has no actions, so the soft keys are free to go on to the screen.
    screen->getSoftKey(true);
    showScreen();
    // If the screen itself had the focus, the keys would reach it directly and the way through the
    // list would go untested.
    QCOMPARE(ZScreen::instance()->focusWidget(), list);

    QTest::keyClick(ZScreen::instance()->windowHandle(), Qt::Key(key));
    QCOMPARE(screen->keys, QList<int>{arrives});
}

void TestZKbMainWidget::contentArea_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("softKeys");
    QTest::addColumn<QRect>("expected");

    // The screen is 240 by 320. The title takes 30 at the top and the soft keys 28 at the bottom,
    // which leaves 320 - 30 - 28 = 262. Without soft keys the content runs to the lower edge: 30 +
    // 290 = 320.
    QTest::newRow("title and soft keys") << false << true << QRect(0, 30, 240, 262);
    QTest::newRow("full screen with soft keys") << true << true << QRect(0, 0, 240, 292);
    QTest::newRow("title, no soft keys") << false << false << QRect(0, 30, 240, 290);
    QTest::newRow("full screen, no soft keys") << true << false << QRect(0, 0, 240, 320);
}

void TestZKbMainWidget::contentArea()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, softKeys);
    QFETCH(QRect, expected);

    screen->fullScreenModeChanged(fullScreen);
    QCOMPARE(screen->isFullScreenMode(), fullScreen);
    if (softKeys)
        screen->getSoftKey(true);
    showScreen();
    QCOMPARE(screen->geometry(), QRect(0, 0, ZScreen::Width, ZScreen::Height));
    // The content area is the widget that carries the box layout, so it is reached as the layout's
    // parent.
    QCOMPARE(screen->getVBoxLayout()->parentWidget()->geometry(), expected);
}

void TestZKbMainWidget::titleBarWidgetTakesTitlePlace()
{
    screen->setMainWidgetTitle("Bundor 0.3b");
    QCOMPARE(screen->mainWidgetTitle(), QString("Bundor 0.3b"));
    auto* title = new QWidget;
    title->setFixedHeight(30);
    screen->setTitleBarWidget(title);
    QCOMPARE(screen->titleBarWidget(), title);
    // With the screen as its parent the title is also owned by it, so the test does not delete it.
    QCOMPARE(title->parentWidget(), screen.get());
    showScreen();
    QCOMPARE(title->geometry(), QRect(0, 0, 240, 30));
    // The title text is kept although a widget has taken its place, and is passed on as the
    // window's title.
    QCOMPARE(ZScreen::instance()->windowTitle(), QString("Bundor 0.3b"));

    screen->fullScreenModeChanged(true);
    QVERIFY(!title->isVisible());
    // The title is hidden at once, but the layout may move the content up only when a later event
    // is handled, so this check retries while events run.
    QTRY_COMPARE(screen->getVBoxLayout()->parentWidget()->y(), 0);
}

void TestZKbMainWidget::toolkitAddsNoLabels()
{
    // The remote control reports the program's own labels: the toolkit paints its texts.
    auto* list = new ZListBox(screen.get(), 0, ZSkinService::clsZListBox);
    list->insertItem(new ZListBoxItem(list, "%I%M"));
    screen->getVBoxLayout()->addWidget(list);
    auto* info = new ZAppInfoArea(screen.get(), "", 0, ZSkinService::clsZAppInfoArea);
    info->appendText(1, "Choise server", "path");
    screen->setTitleBarWidget(info);
    screen->getSoftKey(true)->setOptMenu(ZSoftKey::LEFT, menu);
    screen->getSoftKey(false)->setText(ZSoftKey::LEFT, "Options");
    showScreen();
    // Pressed first so that whatever the press brings up below ZScreen is searched as well;
    // findChildren() goes down the whole tree.
    QVERIFY(screen->getSoftKey(false)->press(ZSoftKey::LEFT));
    QVERIFY(ZScreen::instance()->findChildren<QLabel*>().isEmpty());
}

ZTEST_MAIN(TestZKbMainWidget)
#include "tst_zkbmainwidget.moc"
