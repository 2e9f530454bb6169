// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZFindField.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZRemote.h"
#include "ZScreen.h"
#include "ZSoftKey.h"
#include "ztestmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

// ZApplication picks the UNIX event dispatcher when it sees -remote, which
// the test's command line lacks; idle times are those of that dispatcher.
[[maybe_unused]] static const bool unixDispatcher = qputenv("QT_NO_GLIB", "1");

// A screen whose keys stand for the program's kinds of work: select runs a
// nested event loop until Escape ends it (the info screen's wait), up works
// with processEvents() and then arms a zero-delay timer (a notice, a frame),
// down keeps the application busy in a nested loop until Escape (a download).
class WorkScreen : public ZKbMainWidget {
    Q_OBJECT
public:
    WorkScreen() : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3) {}

    // True from the moment a key handler enters the loop until quit() is called, so a slot on the
    // remote's signal can tell whether its reply came from inside the nested wait.
    bool waiting() const { return loop.isRunning(); }
    bool workDone = false;
    bool timerFired = false;
    // Overwritten at each Escape. True means Escape found the loop still running, and so ended the
    // wait before the five-second bound did.
    bool escapeWhileWaiting = false;
    // Called after the busy flag is set and before the nested loop starts, so lines fed from here
    // arrive in the middle of the work.
    std::function<void()> onBusy;

protected:
    // Re-entrant by design: select and down stay inside this function while their loop runs, and
    // the Escape that frees them is handled by a second call nested in the first.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
            // Bounded, so that a remote that cannot get into the loop fails the test.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        case Qt::Key_Escape:
            // Read before quit(), which makes isRunning() false at once.
            escapeWhileWaiting = loop.isRunning();
            loop.quit();
            break;
        case Qt::Key_Up:
            // A remote that took these processEvents() calls for idleness would reply here, before
            // workDone is set.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            workDone = true;
            // The timer can fire only after this handler has returned to an event loop, so a reply
            // sent straight after key delivery would still find timerFired false.
            QTimer::singleShot(0, this, [this] { timerFired = true; });
            break;
        case Qt::Key_Down:
            ZApplication::instance()->setBusy(true);
            if (onBusy)
                onBusy();
            // The loop is the timer's receiver, so a timer still pending when the screen is
            // destroyed is dropped with it.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            ZApplication::instance()->setBusy(false);
            break;
        }
    }

private:
    // A member rather than a local, because the nested call that handles Escape has to reach the
    // loop its caller is blocked in.
    QEventLoop loop;
};

class TestZRemote : public QObject {
    Q_OBJECT

private slots:
    void keyCode_data();
    void keyCode();
    void unanswerable_data();
    void unanswerable();
    void keysReachTheOpenMenu();
    void textIsTypedIntoTheFindField();
    void shotWritesTheDisplay();
    void replyWaitsUntilIdle();
    void commandsRunInsideNestedLoop();
    void waitLetsTheProgramRun();
    void urgentCommandsRunWhileBusy_data();
    void urgentCommandsRunWhileBusy();
    void endOfInputQuitsAfterTheReplies();

private:
    // Feeds lines as the input reader does; the replies once all are answered
    // (or expected replies, where the test feeds more lines as it goes).
    QStringList run(ZRemote& remote, const QStringList& lines, qsizetype expected = 0);
};

// Each wait allows five seconds for the next reply. On a time-out the loop ends and the shorter
// list is returned, so callers compare the size or the whole list before indexing into it.
QStringList TestZRemote::run(ZRemote& remote, const QStringList& lines, qsizetype expected)
{
    // Set up before the first feed(), so that a reply sent during feeding is counted too.
    QSignalSpy spy(&remote, &ZRemote::replied);
    for (const QString& line : lines)
        remote.feed(line);
    // A real event loop: only one that waits makes the program idle.
    while (spy.count() < qMax(expected, lines.size()) && spy.wait(5000)) {
    }
    QStringList replies;
    for (const QList<QVariant>& arguments : std::as_const(spy))
        replies += arguments.at(0).toString();
    return replies;
}

void TestZRemote::keyCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    QTest::newRow("up") << "up" << int(Qt::Key_Up);
    QTest::newRow("down") << "down" << int(Qt::Key_Down);
    QTest::newRow("left") << "left" << int(Qt::Key_Left);
    QTest::newRow("right") << "right" << int(Qt::Key_Right);
    QTest::newRow("select") << "select" << int(Qt::Key_Return);
    QTest::newRow("soft1") << "soft1" << int(Qt::Key_F1);
    QTest::newRow("soft2") << "soft2" << int(Qt::Key_F2);
    QTest::newRow("back") << "back" << int(Qt::Key_F3);
    // The same number as Qt::Key_F3, so this row and "back" reach one key by two spellings.
    QTest::newRow("hex") << "0x01000032" << 0x01000032;
    QTest::newRow("hex upper digits") << "0x0100003A" << 0x0100003a;
    QTest::newRow("hex short") << "0x41" << 0x41;
    // From here on the rows expect 0, the value for a name that is refused; names are
    // case-sensitive.
    QTest::newRow("capitals") << "Up" << 0;
    QTest::newRow("unknown") << "fire" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("bare prefix") << "0x" << 0;
    QTest::newRow("no prefix") << "1000032" << 0;
    QTest::newRow("not hex") << "0xG1" << 0;
    // A number parser handed what follows the prefix could accept the sign, so the digits
    // themselves have to be checked.
    QTest::newRow("signed") << "0x-1" << 0;
    // 0 already means refusal, so a key code of zero cannot be told from a bad name.
    QTest::newRow("zero") << "0x0" << 0;
    // 0x80000000 is 2147483648, one more than a 32-bit int holds; 0x7fffffff would be the largest
    // code that fits.
    QTest::newRow("beyond int") << "0x80000000" << 0;
    QTest::newRow("too long") << "0x100000000" << 0;
}

void TestZRemote::keyCode()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(ZRemote::keyCode(name), code);
}

void TestZRemote::unanswerable_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply");

    const QString unknown = QStringLiteral("error unknown command");
    QTest::newRow("empty") << "" << unknown;
    QTest::newRow("blanks") << "   " << unknown;
    QTest::newRow("unknown") << "jump" << unknown;
    QTest::newRow("capitals") << "DUMP" << unknown;
    // Guards against matching commands by prefix alone: "keyup" must not be read as "key" with the
    // argument "up".
    QTest::newRow("command glued to argument") << "keyup" << unknown;
    QTest::newRow("key without name") << "key" << unknown;
    QTest::newRow("key with unknown name") << "key fire" << unknown;
    QTest::newRow("key with two names") << "key up down" << unknown;
    QTest::newRow("wait without number") << "wait" << unknown;
    QTest::newRow("wait with word") << "wait soon" << unknown;
    QTest::newRow("wait negative") << "wait -5" << unknown;
    QTest::newRow("text without its blank") << "text" << unknown;
    QTest::newRow("text glued") << "textabc" << unknown;
    QTest::newRow("dump with argument") << "dump all" << unknown;
    QTest::newRow("shot without path") << "shot" << unknown;
    // The command itself is well formed here, so the reply names the path that failed instead of
    // calling the command unknown.
    QTest::newRow("shot unwritable") << "shot /nonexistent/dir/a.png"
                                     << "error cannot write /nonexistent/dir/a.png";
}

void TestZRemote::unanswerable()
{
    QFETCH(QString, line);
    QFETCH(QString, reply);
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    // execute() hands the reply back directly, so this test needs neither an event loop nor the
    // replied signal.
    QCOMPARE(remote.execute(line), reply);
}

void TestZRemote::keysReachTheOpenMenu()
{
    WorkScreen screen;
    auto* list = new ZListBox(&screen, 0, ZSkinService::clsZListBox);
    screen.getVBoxLayout()->addWidget(list);
    // Right and bottom of -1 with left and top of 0 give a width and height of 0, an empty
    // rectangle.
    QRect rect(QPoint(0, 0), QPoint(-1, -1));
    ZOptionsMenu menu(rect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
    for (int id = 0; id < 3; ++id)
        menu.insertItem(QString::number(id), nullptr, nullptr, true, id, id);
    screen.getSoftKey(true)->setOptMenu(ZSoftKey::LEFT, &menu);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));

    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    // soft1 opens the menu, two downs move from entry 0 to entry 2, and soft2 closes it. The dumps
    // are the fourth and sixth lines, hence replies[3] and replies[5] below.
    const QStringList replies =
        run(remote, {"key soft1", "key down", "key down", "dump", "key soft2", "dump"});
    QCOMPARE(replies.size(), 6);
    const QJsonObject open = QJsonDocument::fromJson(replies[3].toUtf8()).object();
    QCOMPARE(open["menu"]["open"].toBool(), true);
    QCOMPARE(open["menu"]["current"].toInt(), 2);
    const QJsonObject closed = QJsonDocument::fromJson(replies[5].toUtf8()).object();
    QCOMPARE(closed["menu"]["open"].toBool(), false);
}

void TestZRemote::textIsTypedIntoTheFindField()
{
    WorkScreen screen;
    auto* list = new ZListBox(&screen, 0, ZSkinService::clsZListBox);
    auto* field = new ZFindField(list, &screen);
    screen.getVBoxLayout()->addWidget(field);
    screen.getVBoxLayout()->addWidget(list);
    for (const QString& text :
         {QStringLiteral(".."), QStringLiteral("Пак2 ga 𝄞 ma"), QStringLiteral("пак2")}) {
        auto* item = new ZListBoxItem(list, QStringLiteral("%I%M"));
        item->appendSubItem(1, text);
        list->insertItem(item);
    }
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    // value(0) gives an empty string if no reply came, so the comparison below fails instead of
    // indexing past the end.
    const QString closed = run(remote, {"dump"}).value(0);
    QCOMPARE(QJsonDocument::fromJson(closed.toUtf8())["find"].toObject(),
             (QJsonObject{{"open", false}, {"text", ""}, {"alphabet", "abc"}}));

    field->open(1);
    // Blanks are typed, the one after the command name aside; a digit key is multi-tap.
    const QStringList replies = run(remote, {"text пАк2 ", "key 0x34", "text a 𝄞", "dump"});
    QCOMPARE(replies.mid(0, 3), (QStringList{"ok", "ok", "ok"}));
    const QJsonObject dump = QJsonDocument::fromJson(replies.value(3).toUtf8()).object();
    QCOMPARE(
        dump["find"].toObject(),
        (QJsonObject{{"open", true}, {"text", QStringLiteral("пАк2 ga 𝄞")}, {"alphabet", "abc"}}));
    // The entry ".." stays although it does not match, "пак2" drops out because it lacks the rest
    // of the text, and "Пак2 ga 𝄞 ma" matches despite the different case.
    QCOMPARE(dump["list"]["items"].toArray().size(), 2);
    QCOMPARE(dump["list"]["items"][1]["text"].toString(), QStringLiteral("Пак2 ga 𝄞 ma"));
    // The selection lands on the match at index 1, not on the ".." above it.
    QCOMPARE(dump["list"]["current"].toInt(), 1);
}

void TestZRemote::shotWritesTheDisplay()
{
    WorkScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    QTemporaryDir dir;
    // The blank in the name checks that everything after "shot " is taken as one path.
    const QString path = dir.filePath(QStringLiteral("with blank.png"));
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    QCOMPARE(remote.execute(QStringLiteral("shot ") + path), QStringLiteral("ok"));
    // An image that cannot be loaded has size 0 by 0, so this also fails when the file is missing
    // or is no picture.
    QCOMPARE(QImage(path).size(), QSize(ZScreen::Width, ZScreen::Height));
}

void TestZRemote::replyWaitsUntilIdle()
{
    WorkScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    bool doneAtReply = false;
    // Samples both flags at the moment of the reply; checked after run() returned, they could have
    // been set too late and still pass.
    connect(&remote, &ZRemote::replied, this,
            [&] { doneAtReply = screen.workDone && screen.timerFired; });
    QCOMPARE(run(remote, {"key up"}), QStringList{"ok"});
    QVERIFY(doneAtReply);
}

void TestZRemote::commandsRunInsideNestedLoop()
{
    WorkScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    QList<bool> waitingAtReply;
    connect(&remote, &ZRemote::replied, this, [&] { waitingAtReply += screen.waiting(); });

    // Select's "ok" must come while its handler is still blocked in the loop, or the next lines
    // would never be taken in time. 0x01000000 is Qt::Key_Escape, which ends the loop, so the
    // replies see waiting() as true, true, false, false.
    const QStringList replies = run(remote, {"key select", "dump", "key 0x01000000", "dump"});
    QCOMPARE(replies.size(), 4);
    QCOMPARE(replies[0], QStringLiteral("ok"));
    QVERIFY(replies[1].startsWith(QStringLiteral("{\"window\":\"WorkScreen\"")));
    QCOMPARE(replies[2], QStringLiteral("ok"));
    QCOMPARE(waitingAtReply, (QList<bool>{true, true, false, false}));
    QVERIFY(screen.escapeWhileWaiting);
}

void TestZRemote::waitLetsTheProgramRun()
{
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    bool timerFired = false;
    // Due 50 ms into a wait of 150 ms, so it can fire before the reply only if events are still
    // handled during the wait.
    QTimer::singleShot(50, this, [&] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(remote, {"wait 150"}), QStringList{"ok"});
    // Only a lower bound is checked, since a loaded machine may reply later.
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(timerFired);
}

void TestZRemote::urgentCommandsRunWhileBusy_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("progress");

    // A total of -1 is reported as null. The two closing braces end the progress object and the
    // dump, so progress must be its last member.
    QTest::newRow("total unknown") << qint64(-1) << R"("progress":{"received":1234,"total":null}})";
    QTest::newRow("total known") << qint64(5000) << R"("progress":{"received":1234,"total":5000}})";
}

void TestZRemote::urgentCommandsRunWhileBusy()
{
    QFETCH(qint64, total);
    QFETCH(QString, progress);
    WorkScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    // Runs inside the handler of "key down", whose own reply is still owed. The plain dump is fed
    // first, yet the one with "!" has to be answered first.
    screen.onBusy = [&] {
        ZApplication::instance()->setProgress(1234, total);
        remote.feed(QStringLiteral("dump"));
        remote.feed(QStringLiteral("!dump"));
    };
    QList<bool> busyAtReply;
    connect(&remote, &ZRemote::replied, this, [&] {
        busyAtReply += ZApplication::instance()->isBusy();
        // The first reply triggers Escape, which ends the busy loop; the size test keeps it from
        // being fed again at later replies. The leading blanks check that "!" is still recognised
        // after them.
        if (busyAtReply.size() == 1)
            remote.feed(QStringLiteral("  !key 0x01000000"));
    });
    // One line is passed in and three more are fed along the way, so run() is told to wait for
    // four replies.
    const QStringList replies = run(remote, {"key down"}, 4);
    QCOMPARE(replies.size(), 4);

    // The plain commands wait, the one taken before the work began included.
    QVERIFY(replies[0].startsWith(QStringLiteral("!{\"window\":\"WorkScreen\"")));
    QVERIFY2(replies[0].endsWith(progress), qPrintable(replies[0]));
    QVERIFY(busyAtReply[0]);
    QCOMPARE(replies[1], QStringLiteral("!ok"));
    QCOMPARE(replies[2], QStringLiteral("ok"));
    QVERIFY(replies[3].startsWith(QStringLiteral("{\"window\":\"WorkScreen\"")));
    QVERIFY(!replies[3].contains(QStringLiteral("progress")));
    // Entries 2 and 3 belong to the plain commands. Entry 1, the reply to the urgent Escape, is
    // not compared, so either state is accepted there.
    QCOMPARE(busyAtReply.mid(2), (QList<bool>{false, false}));
    QVERIFY(screen.escapeWhileWaiting);
}

void TestZRemote::endOfInputQuitsAfterTheReplies()
{
    ZRemote remote(QString(), nullptr, ZRemote::Direct);
    QSignalSpy spy(&remote, &ZRemote::replied);
    remote.feed(QStringLiteral("wait 30"));
    remote.feed(QStringLiteral("jump"));
    // Called while "wait 30" has yet to be answered: quitting has to hold off until both queued
    // lines have their replies.
    remote.endInput();
    QTimer guard;
    // Exit code 1 tells a hang cut off after ten seconds from the remote's own quit, which makes
    // exec() return 0.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ok"));
    // "jump" takes no time to refuse, but its reply still comes second, after the wait fed before
    // it.
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("error unknown command"));
}

ZTEST_MAIN(TestZRemote)
#include "tst_zremote.moc"
