// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZScreen.h"
#include "ztestmain.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <memory>

// Drives ZListBox through its calls, key presses and clicks, and checks its rows, highlight,
// signals, filter and painting. Qt Test runs init() and cleanup() around each test function and
// each data row, so every run starts on a fresh, empty list. append() fills it, texts() reads back
// all rows, and shownTexts() reads those the filter lets through. Two numberings meet here:
// item(), itemText(), setCurrentItem() and the selected signal use the row's index in the whole
// list, while model()->index() takes its position among the rows shown.
class TestZListBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textRoundTrip_data();
    void textRoundTrip();
    void insertAtIndex();
    void selectedOnReturn_data();
    void selectedOnReturn();
    void selectedOnClick();
    void keysLeftToTheScreen_data();
    void keysLeftToTheScreen();
    void clearEmpties();
    void manyRows();
    void appendedRowsReachTheView();
    void filterShowsMatches_data();
    void filterShowsMatches();
    void filterKeepsRowIndexes();
    void filterNarrowsAndWidens();
    void newRowsEndTheFilter();
    void rowIconChangesInPlace();
    void longTextsCutWhereTheModeSays_data();
    void longTextsCutWhereTheModeSays();
    void textCutGivesWhatIsPainted();

private:
    void append(const QString& text);
    QStringList texts() const;
    QStringList shownTexts() const;

    std::unique_ptr<ZListBox> list;
};

void TestZListBox::init()
{
    list = std::make_unique<ZListBox>(nullptr, 0, ZSkinService::clsZListBox);
    // The list is sized but not shown; tests that paint, click or ask for visualRect() call show()
    // themselves.
    list->resize(ZScreen::Width, 200);
}

void TestZListBox::cleanup()
{
    list.reset();
}

void TestZListBox::append(const QString& text)
{
    // The text belongs in column 1 and the icon in column 0, so each read of a text here asks for
    // getSubItemText(1, 0, false). The tests hand the item to insertItem() and do not delete it.
    auto* item = new ZListBoxItem(list.get(), "%I%M");
    item->appendSubItem(1, text, false, nullptr);
    // An index of -1 puts the row at the end.
    list->insertItem(item, -1, true);
}

QStringList TestZListBox::texts() const
{
    QStringList result;
    // Reads through the item objects, whereas shownTexts() uses itemText(), so both ways to a text
    // get tested.
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->getSubItemText(1, 0, false));
    return result;
}

QStringList TestZListBox::shownTexts() const
{
    QStringList result;
    // shownRow() turns a position among the shown rows into a list index. With "he" filtering
    // Folder, positions 0, 1, 2, 3 give rows 0, 3, 4, 6.
    for (int i = 0; i < list->shownCount(); ++i)
        result.append(list->itemText(list->shownRow(i)));
    return result;
}

void TestZListBox::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << "games";
    QTest::newRow("blanks inside") << "my  package name";
    QTest::newRow("trailing blank") << "ends ";
    QTest::newRow("leading blank") << " starts";
    QTest::newRow("empty") << "";
    QTest::newRow("Cyrillic") << QString::fromUtf8("Игры и программы");
    // A text that looks like a QString::arg() marker must come back as it went in, not be filled
    // in.
    QTest::newRow("placeholder") << "%1";
}

void TestZListBox::textRoundTrip()
{
    QFETCH(QString, text);

    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    auto* item = new ZListBoxItem(list.get(), "%I%M");
    item->setPixmap(0, icon);
    item->appendSubItem(1, text, false, nullptr);
    list->insertItem(item, -1, true);

    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->getSubItemText(1, 0, false), text);
    // Copies of a QPixmap share one cache key until one of them is changed, so equal keys mean the
    // very same picture came back.
    QCOMPARE(list->item(0)->pixmap(0).cacheKey(), icon.cacheKey());
    QCOMPARE(list->itemText(0), text);
    QCOMPARE(list->itemPixmap(0).cacheKey(), icon.cacheKey());
    // One item for a row while the list stays as it is.
    QCOMPARE(list->item(0), list->item(0));
    // With a single row, 1 is just past the end and -1 just before the start; both must give null
    // results instead of reading out of range.
    for (const int missing : {1, -1}) {
        QCOMPARE(list->item(missing), nullptr);
        QVERIFY(list->itemText(missing).isNull());
        QVERIFY(list->itemPixmap(missing).isNull());
    }
}

void TestZListBox::insertAtIndex()
{
    // Rows share their icons; each keeps its own through insertions before it.
    QPixmap folder(8, 8), package(8, 8);
    folder.fill(Qt::yellow);
    package.fill(Qt::green);
    const auto insert = [this](const char* text, const QPixmap& icon, int index) {
        auto* item = new ZListBoxItem(list.get(), "%I%M");
        item->setPixmap(0, icon);
        item->appendSubItem(1, text);
        list->insertItem(item, index);
    };
    // The list grows as b; b d; a b d; a b c d. The last index, 9, lies past the end of four rows,
    // so e is simply appended.
    insert("b", folder, -1);
    insert("d", package, -1);
    insert("a", package, 0);
    insert("c", folder, 2);
    insert("e", QPixmap(), 9);
    QCOMPARE(texts(), (QStringList{"a", "b", "c", "d", "e"}));
    QList<qint64> icons;
    for (int i = 0; i < list->count(); ++i)
        icons.append(list->itemPixmap(i).cacheKey());
    // Row e got a null pixmap. Null pixmaps all have the same cache key, so a new QPixmap() serves
    // as the expected value.
    QCOMPARE(icons, (QList<qint64>{package.cacheKey(), folder.cacheKey(), folder.cacheKey(),
                                   package.cacheKey(), QPixmap().cacheKey()}));
}

void TestZListBox::selectedOnReturn_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("expected");

    // No key is pressed here: the first appended row must be highlighted without any call to
    // setCurrentItem().
    QTest::newRow("fresh listing: first row") << QList<int>{} << 0;
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << 1;
    QTest::newRow("down, down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
    // Four presses on three rows go 1, 2, 2, 2: the highlight stops at the end and does not wrap.
    QTest::newRow("stops at the end")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 2;
    QTest::newRow("stops at the top") << QList<int>{Qt::Key_Up} << 0;
}

void TestZListBox::selectedOnReturn()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, expected);

    for (const char* text : {"..", "games", "tools"})
        append(text);
    QSignalSpy selected(list.get(), &ZListBox::selected);
    for (int key : moves)
        QTest::keyClick(list.get(), Qt::Key(key));
    QCOMPARE(list->currentItem(), expected);
    // Moving the highlight must not count as choosing a row.
    QVERIFY(selected.isEmpty());

    QTest::keyClick(list.get(), Qt::Key_Return);
    // Qt reports the keypad's key as Key_Enter with KeypadModifier, apart from Key_Return. Both
    // have to choose the row.
    QTest::keyClick(list.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(0).at(0).toInt(), expected);
    QCOMPARE(selected.at(1).at(0).toInt(), expected);
}

void TestZListBox::selectedOnClick()
{
    for (const char* text : {"..", "games", "tools"})
        append(text);
    list->show();
    // The click needs a row that is laid out on an exposed window, or visualRect() has no
    // dependable place to give.
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QSignalSpy selected(list.get(), &ZListBox::selected);

    const QRect row = list->visualRect(list->model()->index(2, 0));
    // The click goes to the viewport because a scroll area takes its mouse events there, and
    // visualRect() is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // One click both highlights the row and chooses it, and signals that once.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
    QCOMPARE(list->currentItem(), 2);
}

void TestZListBox::keysLeftToTheScreen_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("left soft key") << int(Qt::Key_F1);
    QTest::newRow("right soft key") << int(Qt::Key_F2);
    QTest::newRow("back") << int(Qt::Key_F3);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("right") << int(Qt::Key_Right);
}

void TestZListBox::keysLeftToTheScreen()
{
    QFETCH(int, key);

    append("games");
    // The event is built by hand because keyClick() would not let the test read its accepted flag
    // afterwards. A QEvent starts out accepted, so the flag is off only if the event was ignored
    // on the way.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(list.get(), &press);
    QVERIFY(!press.isAccepted());
    QCOMPARE(list->currentItem(), 0);
}

void TestZListBox::clearEmpties()
{
    for (const char* text : {"..", "games", "tools"})
        append(text);
    // Moves the highlight off row 0 first, so that the -1 after clear() shows a real reset.
    list->setCurrentItem(2);
    list->clear();
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->currentItem(), -1);
    QCOMPARE(list->item(0), nullptr);

    // The next listing starts on its first row again.
    append("again");
    QCOMPARE(list->currentItem(), 0);
    QCOMPARE(texts(), QStringList{"again"});
}

void TestZListBox::manyRows()
{
    constexpr int count = 100000;
    // The list is shown before it is filled, so any work the view did for each single append would
    // be repeated 100000 times.
    list->show();
    for (int i = 0; i < count; ++i)
        append(QString::number(i));
    QCOMPARE(list->count(), count);
    QCOMPARE(list->currentItem(), 0);
    QCOMPARE(list->item(count - 1)->getSubItemText(1, 0, false), QString::number(count - 1));

    // Jumps to row 99999; one press of Up must then give 99998, so the view knows all the rows by
    // that time.
    list->setCurrentItem(count - 1);
    QTest::keyClick(list.get(), Qt::Key_Up);
    QCOMPARE(list->currentItem(), count - 2);
}

// Appends reach the view together, from the event loop; the list tells of them at once.
void TestZListBox::appendedRowsReachTheView()
{
    list->show();
    for (const char* text : {"..", "games", "tools"})
        append(text);
    QCOMPARE(list->count(), 3);
    // QTRY_COMPARE runs the event loop while it waits, which lets the pending rows through to the
    // model. A plain QCOMPARE could still see the old row count.
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(2, 0).data().toString(), QStringLiteral("tools"));
}

// The expected numbers in the filter tests are indexes into this list, 0 for ".." to 7 for "a..b".
// Reordering it or inserting a text breaks them.
static const QStringList Folder = {"..",   "/games", "/Игры",          "hello",
                                   "HELP", "пакет",  "Hell's kitchen", "a..b"};

void TestZListBox::filterShowsMatches_data()
{
    QTest::addColumn<QString>("filter");
    // The number of leading rows that stay shown whether they match or not; 1 keeps "..".
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("shown");
    // The highlight goes to the first match after the kept rows, or to the kept row if nothing
    // matches, or to -1 if nothing is shown.
    QTest::addColumn<int>("current"); // a row of Folder

    QTest::newRow("any case") << "hEl" << 1 << QStringList{"..", "hello", "HELP", "Hell's kitchen"}
                              << 3;
    QTest::newRow("Cyrillic, other case") << "иГР" << 1 << QStringList{"..", "/Игры"} << 2;
    QTest::newRow("inside a word") << "кет" << 1 << QStringList{"..", "пакет"} << 5;
    // Row 0 contains ".." as well, but as a kept row it does not count as the first match, so the
    // highlight lands on row 7.
    QTest::newRow("kept row matching too") << ".." << 1 << QStringList{"..", "a..b"} << 7;
    QTest::newRow("no match: the kept row") << "zzz" << 1 << QStringList{".."} << 0;
    QTest::newRow("nothing kept") << "games" << 0 << QStringList{"/games"} << 1;
    QTest::newRow("nothing kept, no match") << "zzz" << 0 << QStringList{} << -1;
    // An empty filter hides nothing and leaves the highlight on row 4, where the test put it.
    QTest::newRow("empty: every row") << "" << 1 << Folder << 4;
}

void TestZListBox::filterShowsMatches()
{
    QFETCH(QString, filter);
    QFETCH(int, kept);
    QFETCH(int, current);

    for (const QString& text : Folder)
        append(text);
    // Row 4 is "HELP". The filter "hEl" matches it too, yet the highlight must move to the earlier
    // match, row 3.
    list->setCurrentItem(4);
    list->setFilter(filter, kept);
    QCOMPARE(list->filter(), filter);
    QTEST(shownTexts(), "shown");
    QCOMPARE(list->currentItem(), current);
    // The filter hides rows without removing them: count() still gives all 8, while the model
    // holds just the shown ones.
    QCOMPARE(list->count(), Folder.size());
    QCOMPARE(list->model()->rowCount(), list->shownCount());
}

// Whatever is shown, a row keeps its index: what the program looks rows up by.
void TestZListBox::filterKeepsRowIndexes()
{
    for (const QString& text : Folder)
        append(text);
    // Shows rows 0, 3, 4 and 6 and highlights row 3, so one press of Down leads to row 4, the
    // third row on the screen.
    list->setFilter(QStringLiteral("he"), 1);
    QSignalSpy selected(list.get(), &ZListBox::selected);
    QTest::keyClick(list.get(), Qt::Key_Down);
    QCOMPARE(list->currentItem(), 4);
    QTest::keyClick(list.get(), Qt::Key_Return);
    QCOMPARE(selected.takeFirst().at(0).toInt(), 4);
    QCOMPARE(list->item(4)->getSubItemText(1, 0, false), QStringLiteral("HELP"));

    // The moves stay among the rows shown.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list.get(), Qt::Key_Down);
    // From row 4 the three presses go 6, 6, 6.
    QCOMPARE(list->currentItem(), 6);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(list.get(), Qt::Key_Up);
    // From row 6 the five presses go 4, 3, 0, 0, 0, passing over the hidden rows 1, 2 and 5.
    QCOMPARE(list->currentItem(), 0);
    // A row not shown cannot be highlighted.
    list->setCurrentItem(1);
    QCOMPARE(list->currentItem(), 0);

    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // Position 2 in the view is row 4 of the list. The signal must carry 4, not 2.
    const QRect row = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(selected.takeFirst().at(0).toInt(), 4);
}

// Typing on looks only at the rows shown; taking a character back at every row.
void TestZListBox::filterNarrowsAndWidens()
{
    for (const QString& text : Folder)
        append(text);
    // The order matters, as each filter is set on top of the one before. The first four lengthen
    // the text and "hel" shortens it. "a" continues nothing, so the hidden "/games" and "a..b"
    // must come back; "пакет" stays out because its letter is the Cyrillic one.
    const QList<QPair<QString, QStringList>> steps = {
        {"h", {"..", "hello", "HELP", "Hell's kitchen"}},
        {"he", {"..", "hello", "HELP", "Hell's kitchen"}},
        {"hell", {"..", "hello", "Hell's kitchen"}},
        {"hell'", {"..", "Hell's kitchen"}},
        {"hel", {"..", "hello", "HELP", "Hell's kitchen"}},
        {"a", {"..", "/games", "a..b"}},
        {"", Folder},
    };
    for (const auto& [filter, shown] : steps) {
        list->setFilter(filter, 1);
        QCOMPARE(shownTexts(), shown);
    }
}

void TestZListBox::newRowsEndTheFilter()
{
    for (const QString& text : Folder)
        append(text);
    QSignalSpy cleared(list.get(), &ZListBox::cleared);
    list->setFilter(QStringLiteral("games"), 1);
    append(QStringLiteral("new"));
    // An appended row ends the filter, even though "new" does not match "games", and all rows are
    // shown again.
    QVERIFY(list->filter().isEmpty());
    QCOMPARE(shownTexts(), Folder + QStringList{"new"});
    // Ending the filter is not a clear, so the signal must stay silent until the real clear()
    // below.
    QVERIFY(cleared.isEmpty());

    list->setFilter(QStringLiteral("games"), 1);
    list->clear();
    QCOMPARE(cleared.count(), 1);
    QVERIFY(list->filter().isEmpty());
    append(QStringLiteral("next"));
    QCOMPARE(shownTexts(), QStringList{"next"});
    QCOMPARE(list->currentItem(), 0);
}

// A row's icon changes where it stands: under a filter, with the highlight
// and the text kept, and the view is told so that it paints the new one.
void TestZListBox::rowIconChangesInPlace()
{
    for (const QString& text : Folder)
        append(text);
    list->setFilter(QStringLiteral("he"), 1);
    // Setting the filter highlighted row 3, so row 4 is chosen here to show that the icon change
    // leaves the highlight alone.
    list->setCurrentItem(4);
    QPixmap mark(8, 8);
    mark.fill(Qt::red);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    list->setItemPixmap(4, mark);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list->itemPixmap(4).cacheKey(), mark.cacheKey());
    QCOMPARE(list->item(4)->pixmap(0).cacheKey(), mark.cacheKey());
    // The same row goes by two numbers: index 4 for setItemPixmap(), position 2 for the model, as
    // rows 0, 3, 4 and 6 are shown.
    QCOMPARE(list->model()->index(2, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
             mark.cacheKey());
    QCOMPARE(list->itemText(4), QStringLiteral("HELP"));
    QCOMPARE(list->currentItem(), 4);
    QCOMPARE(list->filter(), QStringLiteral("he"));
    // A row the filter hides changes too, without telling the view; no such row is no change.
    list->setItemPixmap(1, mark);
    QCOMPARE(list->itemPixmap(1).cacheKey(), mark.cacheKey());
    list->setItemPixmap(99, mark);
    // Still the one signal from row 4: neither the hidden row 1 nor the missing row 99 added
    // another.
    QCOMPARE(changed.count(), 1);
}

void TestZListBox::longTextsCutWhereTheModeSays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("endsShown");
    // A mode of -1 means that setTextElideMode() is not called. Qt's own modes start at 0, so the
    // two cannot be confused.
    QTest::newRow("end, by default") << -1 << false;
    QTest::newRow("middle") << int(Qt::ElideMiddle) << true;
}

// Two long texts that differ only in their last characters (two servers of
// one host, by their ports) look the same when the end is cut.
void TestZListBox::longTextsCutWhereTheModeSays()
{
    QFETCH(int, mode);
    QFETCH(bool, endsShown);
    if (mode >= 0)
        list->setTextElideMode(Qt::TextElideMode(mode));
    // The sixty letters are there to make the text too wide for the row. If it fitted, the last
    // digit would show and the default case would fail.
    const QString host = QStringLiteral("http://packages.") + QString(60, QLatin1Char('x'));
    append(host + QStringLiteral(".example:8080"));
    append(host + QStringLiteral(".example:8081"));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    const auto row = [this](int index) {
        const QRect rect = list->visualRect(list->model()->index(index, 0));
        return list->viewport()->grab(rect).toImage();
    };
    // Neither row highlighted, so that only the texts tell them apart.
    list->setCurrentIndex(QModelIndex());
    // QImage compares by content: with the end cut both rows paint alike, with the middle cut the
    // final 0 and 1 set them apart.
    QCOMPARE(row(0) != row(1), endsShown);
}

// The program's own cut, handed the row and the room its note leaves,
// paints what it gives, until clear().
void TestZListBox::textCutGivesWhatIsPainted()
{
    QList<int> widths;
    // The result depends on the index, "a" for row 0 and "ab" for row 1, so the text alone tells
    // which row the cut was asked about.
    list->setTextCut([&widths](int index, const QString& text, int width, const QFontMetrics&) {
        widths << width;
        return text.left(index + 1);
    });
    append(QStringLiteral("abc"));
    append(QStringLiteral("abc"));
    list->setItemNote(1, QStringLiteral("43%"));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    list->setCurrentIndex(QModelIndex());
    // Painting the window may already have called the cut; from here on just the two paintedCut()
    // calls are to be counted.
    widths.clear();
    QCOMPARE(list->paintedCut(0), QStringLiteral("a"));
    QCOMPARE(list->paintedCut(1), QStringLiteral("ab"));
    QCOMPARE(widths.size(), 2);
    // Row 1 has a note, which takes room from its text, so its cut is offered less width than that
    // of row 0.
    QVERIFY(widths.at(1) < widths.at(0));
    const auto grabRow = [this] {
        // Lets waiting appends and layout work finish, so that the grab shows the list as it now
        // stands.
        QCoreApplication::processEvents();
        return list->viewport()->grab(list->visualRect(list->model()->index(0, 0))).toImage();
    };
    // The picture of "abc" cut to "a" must equal that of a plain "a" painted after clear(). The
    // highlight is taken off both times, as it would colour the row.
    const QImage cut = grabRow();
    list->clear();
    append(QStringLiteral("a"));
    list->setCurrentIndex(QModelIndex());
    QCOMPARE(grabRow(), cut);
    list->clear();
    append(QStringLiteral("abc"));
    // clear() dropped the cut, so there is no longer a cut text to give for this row.
    QCOMPARE(list->paintedCut(0), QString());
}

ZTEST_MAIN(TestZListBox)
#include "tst_zlistbox.moc"
