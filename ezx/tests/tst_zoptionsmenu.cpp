// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZKbMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZSoftKey.h"
#include "ztestmain.h"

#include <QVBoxLayout>

#include <memory>

// Counts its calls and remembers whether the menu was still open then.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(ZOptionsMenu* watched) : menu(watched) {}
    int calls = 0;
    bool openDuringCall = false;

public slots:
    void hit()
    {
        ++calls;
        openDuringCall = menu->isOpen();
    }

private:
    // Watched, not owned; it has to be alive whenever hit() is called.
    ZOptionsMenu* menu;
};

// Collects the keys that get through to the screen. The tests expect the list to stay empty, which
// shows that the menu kept them to itself.
class KeyScreen : public ZKbMainWidget {
public:
    KeyScreen() : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "KeyScreen", 3) {}
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

static QList<int> ids(const ZOptionsMenu& menu)
{
    // Separators have ids too and are listed with the rest, in menu order.
    QList<int> result;
    for (const ZOptionsMenu::Entry& entry : menu.entries())
        result.append(entry.id);
    return result;
}

// init() shows a screen with an empty menu on its left soft key, buildMenu() fills the menu, and
// open() presses that key. Entries are named by id throughout, and in buildMenu() the id is also
// the position.
class TestZOptionsMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void positions_data();
    void positions();
    void popupHighlightsFirstChoosable_data();
    void popupHighlightsFirstChoosable();
    void upDownSkipSeparatorsAndDisabled_data();
    void upDownSkipSeparatorsAndDisabled();
    void choosingClosesBeforeTheSlot_data();
    void choosingClosesBeforeTheSlot();
    void closingKeys_data();
    void closingKeys();
    void disabledEntryCannotBeChosen();
    void entriesSetAsItOpens();
    void changeItem();
    void clickChoosesEntry();

private:
    // The main window's menu: 0, 1, separator 2, 3, 4, each with its recorder.
    void buildMenu();
    void open();

    std::unique_ptr<KeyScreen> screen;
    // Stands for whatever had the focus before the menu opened. It is a child of the screen, which
    // deletes it.
    QWidget* focusBefore = nullptr;
    ZOptionsMenu* menu = nullptr;
    // Keyed by entry id. The recorders are children of the screen, so the hash does not own them.
    QHash<int, Recorder*> recorders;
};

void TestZOptionsMenu::init()
{
    screen = std::make_unique<KeyScreen>();
    focusBefore = new QWidget(screen.get());
    focusBefore->setFocusPolicy(Qt::StrongFocus);
    screen->getVBoxLayout()->addWidget(focusBefore);
    QRect noRect(0, 0, -1, -1);
    // Made without a parent, so until it has one cleanup() must delete it.
    menu = new ZOptionsMenu(noRect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
    screen->getSoftKey(true)->setOptMenu(ZSoftKey::LEFT, menu);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
}

void TestZOptionsMenu::cleanup()
{
    // A menu that was opened belongs to the screen by now.
    if (!menu->parent())
        delete menu;
    // Comes after the look at menu->parent(): a menu that belongs to the screen is deleted here,
    // and its pointer is of no use from then on.
    screen.reset();
    // The recorders went with the screen, so their pointers must not stay for the next test.
    recorders.clear();
}

void TestZOptionsMenu::buildMenu()
{
    const QStringList texts = {"Clear cache", "GPRS switch on", QString(), "About", "Quit"};
    for (int id = 0; id < texts.size(); ++id) {
        // The empty text only holds the place of id 2, so that "About" and "Quit" get ids 3 and 4.
        if (id == 2) {
            menu->insertSeparator(id, id);
            continue;
        }
        menu->insertItem(texts[id], nullptr, nullptr, true, id, id);
        recorders[id] = new Recorder(menu);
        recorders[id]->setParent(screen.get());
        // SLOT() looks the method up by name at run time, so hit() must stay a declared slot; the
        // result tells whether the connection was made.
        QVERIFY(menu->connectItem(id, recorders[id], SLOT(hit())));
    }
}

void TestZOptionsMenu::open()
{
    QVERIFY(screen->getSoftKey(false)->press(ZSoftKey::LEFT));
    QVERIFY(menu->isOpen());
}

using Inserts = QList<QPair<int, int>>; // (id, index) in the order inserted

void TestZOptionsMenu::positions_data()
{
    QTest::addColumn<Inserts>("inserts");
    // The id to insert as a separator, or -1 if there is none.
    QTest::addColumn<int>("separatorId");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("main window: id as position")
        << Inserts{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}} << 2 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("appended") << Inserts{{7, -1}, {5, -1}, {6, -1}} << -1 << QList<int>{7, 5, 6};
    // Each insertion at 0 pushes the others down: 1, then 2 1, then 3 2 1.
    QTest::newRow("in front") << Inserts{{1, 0}, {2, 0}, {3, 0}} << -1 << QList<int>{3, 2, 1};
    // 1 and 3 are appended, then 2 goes in at index 1, between them, as a separator.
    QTest::newRow("in the middle") << Inserts{{1, -1}, {3, -1}, {2, 1}} << 2 << QList<int>{1, 2, 3};
    // Index 9 lies beyond the single entry present, so the new one goes to the end.
    QTest::newRow("beyond the end") << Inserts{{1, 0}, {2, 9}} << -1 << QList<int>{1, 2};
}

void TestZOptionsMenu::positions()
{
    QFETCH(Inserts, inserts);
    QFETCH(int, separatorId);
    QFETCH(QList<int>, expected);

    for (const auto& [id, index] : inserts) {
        const int returned = id == separatorId ? menu->insertSeparator(id, index)
                                               : menu->insertItem(QString::number(id), nullptr,
                                                                  nullptr, true, id, index);
        // Both insert calls hand back the id they were given, wherever the entry ends up.
        QCOMPARE(returned, id);
    }
    QCOMPARE(ids(*menu), expected);
    for (const ZOptionsMenu::Entry& entry : menu->entries())
        QCOMPARE(entry.separator, entry.id == separatorId);
}

void TestZOptionsMenu::popupHighlightsFirstChoosable_data()
{
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("expected");

    QTest::newRow("all enabled") << QList<int>{} << 0;
    QTest::newRow("first disabled") << QList<int>{0} << 1;
    // With 0 and 1 disabled the search must also pass the separator 2 and stop at 3.
    QTest::newRow("separator next") << QList<int>{0, 1} << 3;
    // The menu still opens when nothing can be chosen; it just has no highlight.
    QTest::newRow("nothing choosable") << QList<int>{0, 1, 3, 4} << -1;
}

void TestZOptionsMenu::popupHighlightsFirstChoosable()
{
    QFETCH(QList<int>, disabled);
    QFETCH(int, expected);

    buildMenu();
    // Done before open(), because the highlight is picked as the menu opens.
    for (int id : disabled)
        menu->setItemEnabled(id, false);
    open();
    QCOMPARE(menu->currentId(), expected);
    // Above the soft keys, at the left of the screen that holds them.
    QCOMPARE(menu->parentWidget(), screen.get());
    QCOMPARE(menu->x(), 0);
    // QRect::bottom() is the last row of pixels inside the rectangle, so adding 1 gives the first
    // one below the menu, where the soft keys must begin.
    QCOMPARE(menu->geometry().bottom() + 1, screen->getSoftKey(false)->y());
    QCOMPARE(ZScreen::instance()->focusWidget(), menu);
}

// A caller sets its entries in aboutToShow: the menu opens with them as set.
void TestZOptionsMenu::entriesSetAsItOpens()
{
    buildMenu();
    int shown = 0;
    // The signal has to come before the menu counts as open and before the highlight is picked.
    // Entry 0 is disabled in the handler, so the highlight falls on 1.
    connect(menu, &ZOptionsMenu::aboutToShow, this, [&] {
        QVERIFY(!menu->isOpen());
        menu->setItemEnabled(0, false);
        ++shown;
    });
    open();
    // A failed QVERIFY in the handler returns before the count goes up, so this also notices a
    // handler that stopped early.
    QCOMPARE(shown, 1);
    QCOMPARE(menu->currentId(), 1);
}

void TestZOptionsMenu::upDownSkipSeparatorsAndDisabled_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");

    // Entry 1 is disabled in this test and 2 is the separator, which leaves 0, 3 and 4 to move
    // among.
    QTest::newRow("down skips disabled and separator") << QList<int>{Qt::Key_Down} << 3;
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 4;
    QTest::newRow("down wraps") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 0;
    QTest::newRow("up wraps") << QList<int>{Qt::Key_Up} << 4;
    // Up from 0 wraps to 4, then goes to 3, then over 2 and 1 to 0.
    QTest::newRow("up skips back") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << 0;
}

void TestZOptionsMenu::upDownSkipSeparatorsAndDisabled()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);

    buildMenu();
    menu->setItemEnabled(1, false);
    open();
    for (int key : keys)
        QTest::keyClick(menu, Qt::Key(key));
    QCOMPARE(menu->currentId(), expected);
    QVERIFY(menu->isOpen());
    QVERIFY(screen->keys.isEmpty());
}

void TestZOptionsMenu::choosingClosesBeforeTheSlot_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    // The key that opens the menu also chooses the highlighted entry while it is open.
    QTest::newRow("left soft key") << int(Qt::Key_F1);
}

void TestZOptionsMenu::choosingClosesBeforeTheSlot()
{
    QFETCH(int, key);

    buildMenu();
    // Gives the focus a known place first, so that its return can be checked after the menu
    // closes.
    focusBefore->setFocus();
    open();
    // Moves to entry 1, so that choosing the highlighted entry differs from choosing the first.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key(key));
    QCOMPARE(recorders[1]->calls, 1);
    QCOMPARE(recorders[1]->openDuringCall, false);
    QCOMPARE(recorders[0]->calls, 0);
    QVERIFY(!menu->isOpen());
    QCOMPARE(ZScreen::instance()->focusWidget(), focusBefore);
    QVERIFY(screen->keys.isEmpty());
}

void TestZOptionsMenu::closingKeys_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("right soft key") << int(Qt::Key_F2);
    QTest::newRow("back") << int(Qt::Key_F3);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestZOptionsMenu::closingKeys()
{
    QFETCH(int, key);

    buildMenu();
    focusBefore->setFocus();
    open();
    // A key the menu has no use for does not fall through to the screen either.
    QTest::keyClick(menu, Qt::Key_Left);
    QVERIFY(menu->isOpen());
    QTest::keyClick(menu, Qt::Key(key));
    QVERIFY(!menu->isOpen());
    // A closed menu has no current entry, whatever was highlighted before.
    QCOMPARE(menu->currentId(), -1);
    QCOMPARE(ZScreen::instance()->focusWidget(), focusBefore);
    // std::as_const keeps the loop from detaching the hash, which Qt containers may do when
    // iterated as non-const.
    for (const Recorder* recorder : std::as_const(recorders))
        QCOMPARE(recorder->calls, 0);
    // Covers both keys: the unused Left and the one that closed the menu.
    QVERIFY(screen->keys.isEmpty());
}

void TestZOptionsMenu::disabledEntryCannotBeChosen()
{
    buildMenu();
    menu->setItemEnabled(3, false);
    QVERIFY(!menu->isItemEnabled(3));
    open();
    // A disabled entry, the separator and an unknown id are all refused with false, and the menu
    // stays open.
    QVERIFY(!menu->activateItem(3));
    QVERIFY(!menu->activateItem(2)); // the separator
    QVERIFY(!menu->activateItem(42));
    QVERIFY(menu->isOpen());
    QCOMPARE(recorders[3]->calls, 0);

    // Enabling takes effect while the menu is open; it need not be opened again.
    menu->setItemEnabled(3, true);
    QVERIFY(menu->activateItem(3));
    QCOMPARE(recorders[3]->calls, 1);
    QVERIFY(!menu->isOpen());
}

void TestZOptionsMenu::changeItem()
{
    buildMenu();
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    menu->changeItem(1, "GPRS switch off", &icon);
    QCOMPARE(menu->entries().at(1).text, QString("GPRS switch off"));
    QCOMPARE(menu->entries().at(1).pixmap.cacheKey(), icon.cacheKey());

    // A null icon means no change: the text is replaced and the red icon from the first call
    // stays.
    menu->changeItem(1, "GPRS switch on", nullptr);
    QCOMPARE(menu->entries().at(1).text, QString("GPRS switch on"));
    QCOMPARE(menu->entries().at(1).pixmap.cacheKey(), icon.cacheKey());
    QCOMPARE(ids(*menu), (QList<int>{0, 1, 2, 3, 4}));
    // The entry keeps its connection through both changes, and it can be activated without the
    // menu having been opened.
    QVERIFY(menu->activateItem(1));
    QCOMPARE(recorders[1]->calls, 1);
}

void TestZOptionsMenu::clickChoosesEntry()
{
    buildMenu();
    open();
    // The last entry, "Quit", is at the bottom.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() / 2, menu->height() - 6));
    // The click 6 pixels above the lower edge must reach entry 4, the last one, and run its slot
    // once.
    QCOMPARE(recorders[4]->calls, 1);
    QVERIFY(!menu->isOpen());
}

ZTEST_MAIN(TestZOptionsMenu)
#include "tst_zoptionsmenu.moc"
