// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZFindField.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZScreen.h"
#include "ztestmain.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

// A key of a test: a Qt key code, or a character typed without a key of its own.
struct Press {
    // The default code matches no key that the field knows, so such a press is judged by its text
    // alone.
    int key = Qt::Key_unknown;
    QString text;
};
Q_DECLARE_METATYPE(QList<Press>)

static QList<Press> keys(std::initializer_list<int> codes)
{
    // These presses carry no text, so the field has to act on the key code.
    QList<Press> presses;
    for (const int code : codes)
        presses.append({code, QString()});
    return presses;
}

static QList<Press> typed(const QString& text)
{
    // Each QChar becomes a press of its own, so a character outside the BMP would arrive as two.
    QList<Press> presses;
    for (const QChar c : text)
        presses.append({Qt::Key_unknown, QString(c)});
    return presses;
}

// Drives a real find field above a real list by key events and checks the text, the rows shown and
// the highlight. Qt Test calls init() and cleanup() around each test function and each of its data
// rows, so no filter or focus carries over.
class TestZFindField : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void backOnEmptyRestoresTheHighlight();
    void selectOpensTheHighlightedRow();
    void softKeysStayTheScreens();
    void newListingClosesIt_data();
    void newListingClosesIt();

private:
    void press(const Press& key);
    QStringList shownTexts() const;

    // Owns the widgets: list and field sit in its layout as its children, and both pointers dangle
    // once cleanup() has run.
    std::unique_ptr<ZKbMainWidget> screen;
    ZListBox* list = nullptr;
    ZFindField* field = nullptr;
};

// The positions matter, as the expected highlights are indexes into this list: "hello" is 3 and
// "HELP" is 4. The expected results keep ".." whatever is typed, and match anywhere in a name
// without regard to case.
static const QStringList Folder = {"..",   "/games", "/Игры",   "hello",
                                   "HELP", "пакет",  "b2 beta", "zeta"};

void TestZFindField::init()
{
    screen =
        std::make_unique<ZKbMainWidget>(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    list = new ZListBox(screen.get(), 0, ZSkinService::clsZListBox);
    field = new ZFindField(list, screen.get());
    screen->getVBoxLayout()->addWidget(field);
    screen->getVBoxLayout()->addWidget(list);
    for (const QString& text : Folder) {
        auto* item = new ZListBoxItem(list, QStringLiteral("%I%M"));
        item->appendSubItem(1, text);
        list->insertItem(item);
    }
    screen->show();
    // The window to wait for is the display that holds the screens, not the screen itself.
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    list->setFocus();
    // Row 5 is neither the first row nor a match for "he", so a restored highlight can be told
    // from one that was reset or left behind by the filter.
    list->setCurrentItem(5);
}

void TestZFindField::cleanup()
{
    screen.reset();
}

// As the remote control presses keys: to what has the focus.
void TestZFindField::press(const Press& key)
{
    // The target is looked up anew for each press, since a key may close the field and move the
    // focus. The screen's own focusWidget() works even when its window is not active.
    QWidget* target = screen->focusWidget() ? screen->focusWidget() : screen.get();
    QKeyEvent event(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
    QCoreApplication::sendEvent(target, &event);
}

QStringList TestZFindField::shownTexts() const
{
    QStringList result;
    // shownRow() turns a position among the shown rows into a row of the whole list, which
    // itemText() takes.
    for (int i = 0; i < list->shownCount(); ++i)
        result.append(list->itemText(list->shownRow(i)));
    return result;
}

void TestZFindField::typing_data()
{
    QTest::addColumn<ZMultiTap::Alphabet>("alphabet");
    QTest::addColumn<QList<Press>>("presses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    // The expected highlight is a row of the whole list, not a position among those shown.
    QTest::addColumn<int>("current");

    // 4 twice gives h, 3 twice e and 5 three times l. Changing keys starts a new character, and
    // the highlight goes to the first match, row 3.
    QTest::newRow("multi-tap") << ZMultiTap::Latin
                               << keys({Qt::Key_4, Qt::Key_4, Qt::Key_3, Qt::Key_3, Qt::Key_5,
                                        Qt::Key_5, Qt::Key_5})
                               << "hel" << QStringList{"..", "hello", "HELP"} << 3;
    // The fourth press of 2 goes past a, b and c to the digit itself.
    QTest::newRow("the key's digit")
        << ZMultiTap::Latin << keys({Qt::Key_2, Qt::Key_2, Qt::Key_2, Qt::Key_2}) << "2"
        << QStringList{"..", "b2 beta"} << 6;
    // The blank counts in the match: "2 " is found inside "b2 beta".
    QTest::newRow("blank") << ZMultiTap::Latin
                           << keys({Qt::Key_2, Qt::Key_2, Qt::Key_2, Qt::Key_2, Qt::Key_0}) << "2 "
                           << QStringList{"..", "b2 beta"} << 6;
    // One press of 4 gives и and four of 2 give г, which finds the capitalised "/Игры".
    QTest::newRow("Cyrillic multi-tap")
        << ZMultiTap::Cyrillic << keys({Qt::Key_4, Qt::Key_2, Qt::Key_2, Qt::Key_2, Qt::Key_2})
        << "иг" << QStringList{"..", "/Игры"} << 2;
    QTest::newRow("typed letters") << ZMultiTap::Latin << typed(QStringLiteral("ЕТ")) << "ЕТ"
                                   << QStringList{"..", "пакет"} << 5;
    // The character comes without a key code, so it is typed at once instead of starting with "a".
    QTest::newRow("typed digit is no tap") << ZMultiTap::Latin << typed(QStringLiteral("2")) << "2"
                                           << QStringList{"..", "b2 beta"} << 6;
    // Four presses of 9 reach z; the typed "e" must follow it, not replace it.
    QTest::newRow("letter after a tap")
        << ZMultiTap::Latin << keys({Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9}) + typed("e")
        << "ze" << QStringList{"..", "zeta"} << 7;
    // "helz" matches nothing; back leaves "hel", and "p" then narrows the rows to "HELP" alone.
    QTest::newRow("back deletes") << ZMultiTap::Latin
                                  << typed("helz") + keys({Qt::Key_F3}) + typed("p") << "help"
                                  << QStringList{"..", "HELP"} << 4;
    QTest::newRow("Backspace too") << ZMultiTap::Latin << typed("gx") + keys({Qt::Key_Backspace})
                                   << "g" << QStringList{"..", "/games"} << 1;
    // The first back leaves "z", whose one match is row 7. The second shows every row again, and
    // the highlight stays on 7 instead of returning to 5.
    QTest::newRow("back to empty: every row")
        << ZMultiTap::Latin << typed("zz") + keys({Qt::Key_F3, Qt::Key_F3}) << "" << Folder << 7;
    QTest::newRow("no match") << ZMultiTap::Latin << typed("qq") << "qq" << QStringList{".."} << 0;
    // The highlight starts on the first match, row 3, and the list moves it while the field keeps
    // the focus.
    QTest::newRow("down among the matches")
        << ZMultiTap::Latin << typed("he") + keys({Qt::Key_Down}) << "he"
        << QStringList{"..", "hello", "HELP"} << 4;
    // "#" changes alphabets in turn: the interface's, the other letters, digits.
    QTest::newRow("# reaches Latin names from Cyrillic")
        << ZMultiTap::Cyrillic << typed("#") + keys({Qt::Key_4, Qt::Key_4, Qt::Key_3, Qt::Key_3})
        << "he" << QStringList{"..", "hello", "HELP"} << 3;
    // Here "#" comes as a key code, in the rows around it as text; the field takes both. With
    // digits alone the second 2 adds a character, giving "22".
    QTest::newRow("# twice: digits alone")
        << ZMultiTap::Latin << keys({Qt::Key_NumberSign, Qt::Key_NumberSign, Qt::Key_2, Qt::Key_2})
        << "22" << QStringList{".."} << 0;
    // The result is the Cyrillic а, so "/games" and "zeta", which have the Latin letter, do not
    // match.
    QTest::newRow("# three times: the interface's letters again")
        << ZMultiTap::Cyrillic << typed("###") + keys({Qt::Key_2}) << "а"
        << QStringList{"..", "пакет"} << 5;
    QTest::newRow("control characters ignored")
        << ZMultiTap::Latin << typed(QStringLiteral("g\t\x7f")) << "g"
        << QStringList{"..", "/games"} << 1;
}

void TestZFindField::typing()
{
    QFETCH(ZMultiTap::Alphabet, alphabet);
    QFETCH(QList<Press>, presses);

    field->setAlphabet(alphabet);
    field->open(1);
    QVERIFY(field->isOpen());
    QCOMPARE(screen->focusWidget(), field);
    for (const Press& key : presses)
        press(key);
    QTEST(field->text(), "text");
    QVERIFY(field->isOpen());
    QTEST(shownTexts(), "shown");
    QTEST(list->currentItem(), "current");
}

void TestZFindField::backOnEmptyRestoresTheHighlight()
{
    field->open(1);
    // "he" highlights row 3, Down moves to 4, and two backs empty the text with the field still
    // open. The third back, below, closes it and returns to row 5, where the highlight was before
    // open().
    for (const Press& key : typed("he") + keys({Qt::Key_Down, Qt::Key_F3, Qt::Key_F3}))
        press(key);
    QVERIFY(field->isOpen());
    QCOMPARE(shownTexts(), Folder);
    press({Qt::Key_F3, QString()});
    QVERIFY(!field->isOpen());
    QCOMPARE(list->currentItem(), 5);
    QCOMPARE(screen->focusWidget(), list);
    // Closed, the keys are the list's again.
    press({Qt::Key_Down, QString()});
    QCOMPARE(list->currentItem(), 6);
}

void TestZFindField::selectOpensTheHighlightedRow()
{
    QSignalSpy selected(list, &ZListBox::selected);
    field->open(1);
    // 6 three times goes through m and n to o, which only "hello" has. Return then goes to the
    // field, which has the focus.
    for (const Press& key : keys({Qt::Key_6, Qt::Key_6, Qt::Key_6, Qt::Key_Return}))
        press(key);
    QCOMPARE(field->text(), QStringLiteral("o"));
    QCOMPARE(shownTexts(), (QStringList{"..", "hello"}));
    QCOMPARE(selected.count(), 1);
    // The signal carries the row of the whole list, 3, although "hello" is second among the rows
    // shown.
    QCOMPARE(selected.at(0).at(0).toInt(), 3);
}

void TestZFindField::softKeysStayTheScreens()
{
    field->open(1);
    for (const int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_Left}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &event);
        // Qt passes an ignored key on to the parent widgets, so this means that neither the field
        // nor a parent it reached took the key.
        QVERIFY(!event.isAccepted());
    }
    QVERIFY(field->text().isEmpty());
}

void TestZFindField::newListingClosesIt_data()
{
    QTest::addColumn<bool>("windowActive");
    QTest::newRow("window active") << true;
    // A display without a window manager may never make it active.
    QTest::newRow("window not active") << false;
}

void TestZFindField::newListingClosesIt()
{
    QFETCH(bool, windowActive);
    field->open(1);
    // A filter has to be in force when the list is cleared, so that there is text to drop.
    press({Qt::Key_unknown, QStringLiteral("z")});
    QWidget other;
    // Another active window takes the application's focus away, so the field cannot count on
    // having it when the list is cleared.
    if (!windowActive) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    list->clear();
    QVERIFY(!field->isOpen());
    QVERIFY(field->text().isEmpty());
    // This is the focus within the screen, which is set even while the window is inactive.
    QCOMPARE(screen->focusWidget(), list);
}

ZTEST_MAIN(TestZFindField)
#include "tst_zfindfield.moc"
