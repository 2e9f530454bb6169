// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZScreen.h"
#include "ztestmain.h"

#include <QVBoxLayout>

#include <memory>

// Checks how the one ZScreen display stacks the screens shown on it: which is on top, whose title
// and focus it has, and who gets the keys. The stack test plays short scripts of show, hide and
// delete steps on two screens, then compares the display with the expected top. Another test
// checks that a screen regains its former focus when it is uncovered. KeyScreen records the keys
// that reach it, so a key sent to the window shows which screen received it.
class KeyScreen : public ZKbMainWidget {
public:
    explicit KeyScreen(const QString& title)
        : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "KeyScreen", 3)
    {
        setMainWidgetTitle(title);
    }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class TestZScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stack_data();
    void stack();
    void focusReturnsToLastFocusChild();

private:
    // Gives null once the screen has been deleted by an x step.
    KeyScreen* byName(QChar name) const { return name == 'A' ? a.get() : b.get(); }

    // A holds a list, which takes the focus; B has nothing focusable.
    std::unique_ptr<KeyScreen> a;
    std::unique_ptr<KeyScreen> b;
    // Belongs to A and is deleted with it, so it may be used only while A exists.
    ZListBox* list = nullptr;
};

void TestZScreen::init()
{
    a = std::make_unique<KeyScreen>("A");
    b = std::make_unique<KeyScreen>("B");
    list = new ZListBox(a.get(), 0, ZSkinService::clsZListBox);
    list->insertItem(new ZListBoxItem(list, "%I%M"));
    a->getVBoxLayout()->addWidget(list);
}

void TestZScreen::cleanup()
{
    a.reset();
    b.reset();
    // The display is shared by all tests, so deleted screens must not remain in its stack.
    QVERIFY(!ZScreen::instance()->topScreen());
}

void TestZScreen::stack_data()
{
    QTest::addColumn<QStringList>("steps"); // +X shows X, -X hides it, xX deletes it
    QTest::addColumn<QString>("top");

    QTest::newRow("one screen") << QStringList{"+A"} << "A";
    QTest::newRow("shown last is on top") << QStringList{"+A", "+B"} << "B";
    QTest::newRow("hiding the top uncovers the one below") << QStringList{"+A", "+B", "-B"} << "A";
    QTest::newRow("hiding one below keeps the top") << QStringList{"+A", "+B", "-A"} << "B";
    // Showing a hidden screen puts it on top instead of back in its old place below B.
    QTest::newRow("shown again moves up") << QStringList{"+A", "+B", "-A", "+A"} << "A";
    QTest::newRow("deleting the top uncovers the one below")
        << QStringList{"+B", "+A", "xA"} << "B";
    QTest::newRow("all hidden") << QStringList{"+A", "+B", "-B", "-A"} << "";
}

void TestZScreen::stack()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, top);

    ZScreen* display = ZScreen::instance();
    for (const QString& step : steps) {
        KeyScreen* screen = byName(step[1]);
        if (step[0] == '+')
            screen->show();
        else if (step[0] == '-')
            screen->hide();
        else
            (step[1] == 'A' ? a : b).reset();
    }
    QVERIFY(QTest::qWaitForWindowExposed(display));
    QCOMPARE(display->size(), QSize(ZScreen::Width, ZScreen::Height));

    if (top.isEmpty()) {
        QCOMPARE(display->topScreen(), nullptr);
        // Without a top screen there is nothing that could have the focus or take the key.
        return;
    }
    KeyScreen* expected = byName(top[0]);
    QCOMPARE(display->topScreen(), expected);
    QCOMPARE(display->windowTitle(), top);
    // A passes the focus to its list, while B has nothing to focus and takes it itself.
    QCOMPARE(display->focusWidget(), top == "A" ? static_cast<QWidget*>(list) : expected);
    // Raised: what the display shows belongs to the top screen.
    QWidget* seen = display->childAt(120, 160);
    // childAt() gives the innermost widget at the point, so a child of the top screen counts as
    // well.
    QVERIFY(seen == expected || expected->isAncestorOf(seen));

    // F3: neither the list nor anything else takes it on the way up.
    QTest::keyClick(display->windowHandle(), Qt::Key_F3);
    QCOMPARE(expected->keys, QList<int>{Qt::Key_F3});
    KeyScreen* other = byName(top == "A" ? 'B' : 'A');
    // Is null in the row that deletes A.
    if (other)
        QVERIFY(other->keys.isEmpty());
}

void TestZScreen::focusReturnsToLastFocusChild()
{
    auto* second = new ZListBox(a.get(), 0, ZSkinService::clsZListBox);
    a->getVBoxLayout()->addWidget(second);
    a->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    // Moves the focus off the list that init() added, so its return to the second one shows that
    // the last focus is remembered and not simply the first child chosen.
    second->setFocus();
    b->show();
    QCOMPARE(ZScreen::instance()->focusWidget(), b.get());
    b->hide();
    QCOMPARE(ZScreen::instance()->focusWidget(), second);
}

ZTEST_MAIN(TestZScreen)
#include "tst_zscreen.moc"
