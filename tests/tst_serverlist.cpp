// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "format/programLayout.h"
#include "mainWidget.h"
#include "pathText.h"
#include "testFiles.h"

#include "ZAppInfoArea.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QThread>
#include <QTimer>

// The server list and the notices of the info area.
class TestServerList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void servers_data();
    void servers();
    void emptyList_data();
    void emptyList();
    void readAgainNotDoubled();
    void serverChoiceBuildsOnlyTheFolder();
    void noticeWithoutIcon();
    void overlappingNotices();
    void pathTextWithoutAreaWidth();
    void pathTextFitsTheArea_data();
    void pathTextFitsTheArea();

private:
    // Replaces the server.ini in the test program's directory. Call it before a mainWidget is
    // made, or before setServer(), as those read the list.
    static void writeServers(const QByteArray& content);
    // Flattens the info area to strings: an icon becomes "icon:" and its file name, a text becomes
    // the text, '#' and its id. A text without an id thus ends in a bare '#'.
    static QStringList areaTexts(mainWidget& window);
    static QString iconOf(const QPixmap& pixmap);
};

// Qt Test runs this once, before the first test. The icons must lie in the program's directory for
// the windows to load them and for iconOf() to find their names again.
void TestServerList::initTestCase()
{
    QDir().mkpath(testProgramDir() + QStringLiteral("res/img"));
    for (const QString& icon : {QStringLiteral("http.png"), QStringLiteral("ftp.png"),
                                QStringLiteral("error.png"), QStringLiteral("warning.png")})
        QFile::copy(QStringLiteral(BUNDOR_SOURCE_DIR "/res/img/") + icon,
                    testProgramDir() + QStringLiteral("res/img/") + icon);
    // The tests compare the area's texts with fixed English strings, so the language is set before
    // any window is made.
    qputenv("LANG", "C");
}

void TestServerList::writeServers(const QByteArray& content)
{
    QVERIFY(writeFile(testProgramDir() + QStringLiteral("server.ini"), content));
}

QStringList TestServerList::areaTexts(mainWidget& window)
{
    QStringList texts;
    for (const ZAppInfoArea::Entry& entry : window.findChild<ZAppInfoArea*>()->entries(1))
        texts << (entry.isIcon ? QStringLiteral("icon:") + iconOf(entry.icon)
                               : entry.text + QLatin1Char('#') + entry.id);
    return texts;
}

// A pixmap does not know its file, so its pixels are compared with each image in res/img and the
// first equal one gives the name. Both sides are converted to one format, because images of
// different formats do not compare as equal. "?" means that no file matched.
QString TestServerList::iconOf(const QPixmap& pixmap)
{
    for (const QString& name : QDir(testProgramDir() + QStringLiteral("res/img")).entryList())
        if (QImage(testProgramDir() + QStringLiteral("res/img/") + name)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
            pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied))
            return name;
    return QStringLiteral("?");
}

void TestServerList::servers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("schemes")
        << QByteArray(
               "http://a.example\nftp://b.example\nFTP://c.example\nhttps://d.example\nftp:/e\n")
        << QStringList{"http.png http://a.example", "ftp.png ftp://b.example",
                       "http.png FTP://c.example", "http.png https://d.example", "http.png ftp:/e"};
    // The empty line and the line of one blank are skipped, but the line of two blanks is an
    // entry: it gives "http.png", the joining blank and its own two. The same address twice stays
    // twice.
    QTest::newRow("blank lines skipped, others kept as they are")
        << QByteArray("\n \nhttp://x \n  \nhttp://x \n\thttp://y\n")
        << QStringList{"http.png http://x ", "http.png   ", "http.png http://x ",
                       "http.png \thttp://y"};
    // A key is split off only if an address stands before it and its value is one word. The blanks
    // and tabs around " \t key=x  " go with it. An empty value, a line that starts with key= and
    // the value "f g" leave the line whole.
    QTest::newRow("a key at the end: the URL alone")
        << QByteArray("http://a key=RWSSpcBet4Wt\nftp://b \t key=x  \nhttp://c key=\nkey=d\n"
                      "http://e key=f g\n")
        << QStringList{"http.png http://a", "ftp.png ftp://b",
                       "http.png http://c key=", "http.png key=d", "http.png http://e key=f g"};
    // The '#' must be the very first character: " #c" is listed as a server.
    QTest::newRow("comments skipped") << QByteArray("# servers\nhttp://a\n#http://b\n #c\n")
                                      << QStringList{"http.png http://a", "http.png  #c"};
    QTest::newRow("no final newline, CRLF")
        << QByteArray("ftp://a\r\nhttp://b") << QStringList{"ftp.png ftp://a", "http.png http://b"};
}

void TestServerList::servers()
{
    QFETCH(QByteArray, file);
    writeServers(file);
    // The window fills its list while it is built, so the file has to be written first.
    mainWidget window;
    ZListBox* list = window.findChild<ZListBox*>();
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << iconOf(list->item(i)->pixmap(0)) + QLatin1Char(' ') +
                     list->item(i)->getSubItemText(1, 0, false);
    QFETCH(QStringList, expected);
    QCOMPARE(items, expected);
    QCOMPARE(areaTexts(window), QStringList{QStringLiteral("Choise server#path")});
}

void TestServerList::emptyList_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("only blank lines") << true << QByteArray("\n \n\n \n");
}

void TestServerList::emptyList()
{
    // The program's directory is shared by the tests, so a server.ini from an earlier one would
    // otherwise be read in the "missing" row.
    QFile::remove(testProgramDir() + QStringLiteral("server.ini"));
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    if (exists)
        writeServers(file);
    mainWidget window;
    QCOMPARE(window.findChild<ZListBox*>()->count(), 0);
    QCOMPARE(areaTexts(window),
             (QStringList{QStringLiteral("icon:error.png"), QStringLiteral("Server list empty#")}));
}

void TestServerList::readAgainNotDoubled()
{
    writeServers("http://one\n");
    mainWidget window;
    writeServers("http://one\nhttp://two\n");
    // The file has grown from one server to two since the window read it. Two more readings must
    // give 2 rows: rows that were only added would make 1 + 2 + 2 = 5.
    window.setServer();
    window.setServer();
    QCOMPARE(window.findChild<ZListBox*>()->count(), 2);
}

void TestServerList::serverChoiceBuildsOnlyTheFolder()
{
    // Nothing listens there: the fetch fails at once.
    writeServers("http://127.0.0.1:9/srv\n");
    mainWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A file put into the cache beforehand shows whether choosing a server empties the cache.
    // Afterwards the file must be gone and the directory there.
    const QString planted = ProgramLayout::cacheRoot(testProgramDir()) + QStringLiteral("planted");
    QDir().mkpath(QFileInfo(planted).path());
    QVERIFY(QFile(planted).open(QIODevice::WriteOnly));
    ZListBox* list = window.findChild<ZListBox*>();
    QStringList inserted;
    // Rows are recorded as they are inserted, since the final list would not show rows that were
    // built and then thrown away. The single ".." means that no other list was built on the way.
    connect(list->model(), &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    inserted << list->item(row)->getSubItemText(1, 0, false);
            });
    window.selected(0);
    QCOMPARE(inserted, QStringList{QStringLiteral("..")});
    QVERIFY(!QFile::exists(planted));
    QVERIFY(QFileInfo(ProgramLayout::cacheRoot(testProgramDir())).isDir());
}

void TestServerList::noticeWithoutIcon()
{
    writeServers("http://one\n");
    mainWidget window;
    // An empty icon name gives no icon entry, so the text is the area's only entry.
    window.showNotyfi(QStringLiteral("Plain"), QString(), 0);
    QCOMPARE(areaTexts(window), QStringList{QStringLiteral("Plain#")});
}

// A notice stays its own full time: a newer one cancels the older one's
// timer, also one that fell due while the program was blocked.
void TestServerList::overlappingNotices()
{
    writeServers("http://one\n");
    mainWidget window;
    const QStringList path{QStringLiteral("Choise server#path")};
    // The first notice's time would end a second before the second's.
    window.showNotyfi(QStringLiteral("First"), QStringLiteral("res/img/warning.png"), 1000);
    window.showNotyfi(QStringLiteral("Second"), QStringLiteral("res/img/warning.png"), 2000);
    // Started after the second notice, so it measures that notice's own time. The path would be
    // back after about 1000 ms if the first timer still ran. The bound is 1900 and not 2000
    // because a timer may fire a little early.
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // Keeps the event loop running while it waits, which the notice timer needs to fire. 4000 ms
    // is twice the second notice's time.
    QTRY_COMPARE_WITH_TIMEOUT(areaTexts(window), path, 4000);
    QVERIFY2(sinceSecond.elapsed() >= 1900, "the first notice's timer cut the second short");

    window.showNotyfi(QStringLiteral("Timed"), QString(), 20);
    // A command that blocks the program until the notice's time is over, as a fetch does.
    const auto* noticeTimer = window.findChild<QTimer*>(QStringLiteral("noticeTimer"));
    QVERIFY(noticeTimer);
    // remainingTime() is 0 once a running timer is overdue and -1 if it is not running, so the
    // loop relies on showNotyfi() having started it. No events are handled here, so the timeout is
    // due but not yet delivered.
    while (noticeTimer->remainingTime() != 0)
        QThread::yieldCurrentThread();
    window.showNotyfi(QStringLiteral("Lasting"), QString(), 0);
    // Timers are taken in the order they fall due: the one that was due
    // would come before this one.
    bool timersRun = false;
    QTimer::singleShot(0, this, [&timersRun] { timersRun = true; });
    QTRY_VERIFY(timersRun);
    // If the overdue timeout of "Timed" had still been delivered, the path would stand here
    // instead.
    QCOMPARE(areaTexts(window), QStringList{QStringLiteral("Lasting#")});
}

// Before the window is laid out the info area reports no width: the path is
// then fitted to 228 pixels.
void TestServerList::pathTextWithoutAreaWidth()
{
    writeServers("http://one\n");
    mainWidget window;
    // The case under test: the window is never shown, so the area has no width yet.
    QCOMPARE(window.findChild<ZAppInfoArea*>()->getWidth(1), 0);
    // server and wget are globals that outlive the window. Each test that depends on them sets
    // them itself, before slot_infoArea() builds the path.
    server = QStringLiteral("http://a-rather-long-host-name.example.org/and/a/deep/path/");
    wget = QStringLiteral("false");
    window.setDir(QStringLiteral("games"));
    window.slot_infoArea();
    const QString shown =
        shortenPath(server + QStringLiteral("games"), 228, QFontMetrics(window.font()));
    // Makes sure that the address is really too long for 228 pixels. With one that fits, the
    // comparison below would pass whatever width was used.
    QVERIFY(shown.startsWith(QLatin1String("...")));
    QCOMPARE(areaTexts(window), QStringList{shown + QStringLiteral("#path")});
}

// A server address padded so that it and folder are exactly width pixels wide.
static QString serverOfWidth(const QString& folder, int width, const QFontMetrics& metrics)
{
    // Characters of differing widths. Two of them make 8 x 8 = 64 tails, which reach pixel widths
    // that adding one more 'a' would step over.
    const QString fillers = QStringLiteral("a1.il-mW");
    QString host;
    // Measures the whole address with its folder, not the sum of its parts, as this is the text
    // the area has to fit.
    const auto widthWith = [&](const QString& tail) {
        return metrics.horizontalAdvance(QStringLiteral("http://") + host + tail +
                                         QStringLiteral("/") + folder);
    };
    // The host grows by one 'a' per round and all tails are tried at each length. Once the address
    // is too wide without a tail, no longer host can fit and the result is empty, which the caller
    // checks.
    for (; widthWith(QString()) <= width; host += QLatin1Char('a'))
        for (QChar first : fillers)
            for (QChar second : fillers) {
                const QString tail = QString(first) + second;
                if (widthWith(tail) == width)
                    return QStringLiteral("http://") + host + tail + QStringLiteral("/");
            }
    return QString();
}

void TestServerList::pathTextFitsTheArea_data()
{
    QTest::addColumn<int>("overWidth");
    // The two rows sit on either side of the limit: a path exactly as wide as the area stays
    // whole, and one more pixel makes it cut.
    QTest::newRow("exactly as wide") << 0;
    QTest::newRow("a pixel wider") << 1;
}

// The path is shortened to the width the area paints in, so it shows whole,
// in the window's own size: only its start is cut, never its folder.
void TestServerList::pathTextFitsTheArea()
{
    QFETCH(int, overWidth);
    writeServers("http://one\n");
    mainWidget window;
    window.show();
    // The width is 0 until the window is laid out, and the address below is made to measure from
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* area = window.findChild<ZAppInfoArea*>();
    const QFontMetrics metrics(window.font());
    const QString folder = QStringLiteral("games/puzzle");
    server = serverOfWidth(folder, area->getWidth(1) + overWidth, metrics);
    QVERIFY2(!server.isEmpty(), "no server address of that width");
    wget = QStringLiteral("false");
    window.setDir(folder);
    window.slot_infoArea();

    // value(0) gives an empty entry if the area has none, so the test fails in a comparison and
    // does not crash.
    const QString shown = area->entries(1).value(0).text;
    if (overWidth == 0) {
        QCOMPARE(shown, server + folder);
    } else {
        QVERIFY2(shown.startsWith(QLatin1String("...")), qPrintable(shown));
        // mid(3) takes off the three dots. What is left must be an unchanged tail of the full
        // path.
        QVERIFY2((server + folder).endsWith(shown.mid(3)), qPrintable(shown));
        // The slash before the folder shows that the cut lies in the server's part and did not
        // reach the folder.
        QVERIFY2(shown.endsWith(QStringLiteral("/") + folder), qPrintable(shown));
    }
    // The path must fit by being cut, not by being drawn in a smaller font or running over the
    // edge.
    QCOMPARE(area->textFit().pixelSize, QFontInfo(window.font()).pixelSize());
    QCOMPARE(area->textFit().overflow, 0);
}

BUNDOR_TEST_MAIN(TestServerList)
#include "tst_serverlist.moc"
