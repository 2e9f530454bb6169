// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAppInfoArea.h"
#include "ZApplication.h"
#include "ZJsonLine.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "ZOptionsMenu.h"
#include "ZScreen.h"
#include "ZScreenDump.h"
#include "ZSoftKey.h"
#include "ztestmain.h"

#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

// Shows real toolkit screens and compares the JSON that ZScreenDump writes for them, byte for
// byte, with text put together by hand. One test fills a screen with every kind of part and checks
// the whole object, and another checks only how a title is encoded. The remaining two take a first
// dump of the same screen as their base, cut off its closing brace and state what must follow. The
// tests share the one ZApplication that main creates, so what a test sets on it must be taken
// back.
class TestZScreenDump : public QObject {
    Q_OBJECT

private slots:
    void namesTheScreen();
    void stringsAsTheirUtf8_data();
    void stringsAsTheirUtf8();
    void progressWhileBusy_data();
    void progressWhileBusy();
    void programFactsLast();
};

static QImage picture(QColor colour)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(colour);
    // A half-transparent pixel: its colour does not survive a round trip
    // through premultiplied alpha, which pixmaps use.
    image.setPixelColor(0, 0, QColor(201, 77, 13, 77));
    return image;
}

void TestZScreenDump::namesTheScreen()
{
    // Stands in for the program's directory: the dump is given this path, and the icon files are
    // expected under names relative to it, "res/img/x.png" and "top.png".
    QTemporaryDir progDir;
    QVERIFY(QDir(progDir.path()).mkpath(QStringLiteral("res/img")));
    const QString iconFile = progDir.filePath(QStringLiteral("res/img/x.png"));
    const QString topFile = progDir.filePath(QStringLiteral("top.png"));
    QVERIFY(picture(Qt::red).save(iconFile));
    QVERIFY(picture(Qt::green).save(topFile));

    ZKbMainWidget screen(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    screen.setMainWidgetTitle(QStringLiteral("Test ünï"));
    auto* info = new ZAppInfoArea(&screen, "", 0, ZSkinService::clsZAppInfoArea);
    screen.setTitleBarWidget(info);
    info->appendIcon(1, QPixmap(iconFile), QString());
    info->appendText(1, QStringLiteral("say \"hi\"\\\n"), QStringLiteral("path"));

    auto* list = new ZListBox(&screen, 0, ZSkinService::clsZListBox);
    screen.getVBoxLayout()->addWidget(list);
    // Each row is a case for the icon's name: a pixmap from a file gives its relative path, a null
    // one gives null, and the blue picture, which was never saved, gives "?". The first file comes
    // twice, so a name must be found again for a second pixmap. The last text mixes a tab, which
    // is escaped, with an emoji, DEL and U+0085, which stay raw UTF-8.
    const QList<QPair<QPixmap, QString>> rows = {
        {QPixmap(iconFile), QStringLiteral("alpha")},
        {QPixmap(), QStringLiteral("beta")},
        {QPixmap::fromImage(picture(Qt::blue)), QStringLiteral("gamma")},
        {QPixmap(topFile), QStringLiteral("delta")},
        {QPixmap(iconFile), QStringLiteral("alpha again")},
        {QPixmap(), QStringLiteral("tab\there \U0001F600\x7f\u0085")},
    };
    for (const auto& [icon, text] : rows) {
        auto* item = new ZListBoxItem(list, QStringLiteral("%I%M"));
        item->setPixmap(0, icon);
        item->appendSubItem(1, text, false, nullptr);
        list->insertItem(item, -1, true);
    }
    list->setCurrentItem(1);

    // Right and bottom lie one below left and top, which makes a QRect of width and height 0.
    QRect rect(QPoint(0, 0), QPoint(-1, -1));
    ZOptionsMenu menu(rect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
    menu.insertItem(QStringLiteral("First"), nullptr, nullptr, true, 0, 0);
    menu.insertSeparator(1, 1);
    menu.insertItem(QStringLiteral("Off"), nullptr, nullptr, true, 2, 2);
    // Ids count the separator too: "First" is 0, the separator 1 and "Off" 2, so this disables
    // "Off".
    menu.setItemEnabled(2, false);
    auto* softKey = new ZSoftKey(QString(), &screen, &screen);
    softKey->setText(ZSoftKey::LEFT, QStringLiteral("Options"));
    softKey->setText(ZSoftKey::RIGHT, QStringLiteral("Back"));
    softKey->setOptMenu(ZSoftKey::LEFT, &menu);
    screen.setSoftKey(softKey);

    // Made before show(), so it becomes visible together with the screen, and its tags must be
    // dumped as written. The next label is hidden explicitly, stays so when its parent is shown,
    // and must be missing from "labels".
    new QLabel(QStringLiteral("<b>Hi</b>"), &screen);
    (new QLabel(QStringLiteral("hidden"), &screen))->hide();
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(ZScreen::instance()));

    ZScreenDump screenDump(progDir.path());
    const QByteArray dump = screenDump.dump();
    // Parsing alone would accept another key order or other escapes, so it only tells broken JSON
    // apart from a mere difference; the comparison after it fixes the exact bytes.
    QJsonParseError error;
    QJsonDocument::fromJson(dump, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(dump, QByteArray(
                       R"({"window":"ZKbMainWidget","title":"Test ünï","fullscreen":false,)"
                       R"("info":[{"icon":"res/img/x.png","id":""},)"
                       R"({"text":"say \"hi\"\\\u000a","id":"path"}],)"
                       R"("infofit":{"size":12,"overflow":0,"offset":0},)"
                       R"("list":{"current":1,"items":[{"icon":"res/img/x.png","text":"alpha"},)"
                       R"({"icon":null,"text":"beta"},{"icon":"?","text":"gamma"},)"
                       R"({"icon":"top.png","text":"delta"},)"
                       R"({"icon":"res/img/x.png","text":"alpha again"},)"
                       "{\"icon\":null,\"text\":\"tab\\u0009here \xF0\x9F\x98\x80\x7f\xC2\x85\"}]},"
                       R"("softkeys":["Options","Back"],)"
                       R"("menu":{"open":false,"current":-1,"items":[)"
                       R"({"id":0,"text":"First","enabled":true},{"id":1,"separator":true},)"
                       R"({"id":2,"text":"Off","enabled":false}]},)"
                       R"("labels":["<b>Hi</b>"]})"));
}

// The plain form that the dump's one-pass writer must give byte for byte: the
// whole text as UTF-8, with '"', '\' and control bytes escaped.
static QByteArray plainJsonString(const QString& text)
{
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += QByteArray("\\") + c;
        else if (static_cast<uchar>(c) < 0x20)
            out += "\\u" + QByteArray::number(static_cast<uchar>(c), 16).rightJustified(4, '0');
        else
            out += c;
    }
    return out + '"';
}

void TestZScreenDump::stringsAsTheirUtf8_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    // 0x01 and 0x1f lie inside the escaped control range; DEL and the slash must pass unchanged.
    QTest::newRow("escapes") << QStringLiteral("\"\\\x01\x1f\x7f/");
    QTest::newRow("two and three bytes") << QStringLiteral("\u00e9\u0436\u20ac");
    QTest::newRow("pair") << QStringLiteral("a\U0001F600b");
    // The lone surrogates have no valid UTF-8 form; the dump must give whatever toUtf8() puts in
    // their place.
    QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) + QStringLiteral("x");
    QTest::newRow("lone low surrogate") << QStringLiteral("x") + QChar(0xdc00);
    QTest::newRow("high surrogate last") << QStringLiteral("\u00e9") + QChar(0xd83d);
    // Five UTF-16 units become 12 bytes once escaped, so 25000 units grow to 60000 bytes.
    QTest::newRow("long, mixed") << QStringLiteral("ab\u00e9\"\n").repeated(5000);
}

void TestZScreenDump::stringsAsTheirUtf8()
{
    QFETCH(QString, text);
    ZKbMainWidget screen(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    screen.setMainWidgetTitle(text);
    screen.show();
    // Braces, because with parentheses this line would declare a function.
    ZScreenDump screenDump{QString()};
    const QByteArray dump = screenDump.dump();
    // The title is the second key, so a prefix is enough; the comma at its end proves that the
    // string was closed in the right place.
    const QByteArray expected =
        R"({"window":"ZKbMainWidget","title":)" + plainJsonString(text) + ',';
    QVERIFY2(dump.startsWith(expected), dump.left(200).constData());
}

void TestZScreenDump::progressWhileBusy_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QByteArray>("progress");

    // Has numbers, but the test passes nullopt for it, so they must not show up.
    QTest::newRow("not busy") << false << qint64(10) << qint64(20) << QByteArray();
    // A received count of -1 is written as 0, while an unknown total becomes null.
    QTest::newRow("nothing yet") << true << qint64(-1) << qint64(-1)
                                 << QByteArray(R"(,"progress":{"received":0,"total":null}})");
    QTest::newRow("total unknown") << true << qint64(1234) << qint64(-1)
                                   << QByteArray(R"(,"progress":{"received":1234,"total":null}})");
    // 5000000000 does not fit in 32 bits.
    QTest::newRow("total known") << true << qint64(1234) << qint64(5000000000)
                                 << QByteArray(
                                        R"(,"progress":{"received":1234,"total":5000000000}})");
}

void TestZScreenDump::progressWhileBusy()
{
    QFETCH(bool, busy);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QByteArray, progress);
    ZKbMainWidget screen(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    screen.show();
    ZScreenDump screenDump{QString()};
    const QByteArray idle = screenDump.dump();
    const QByteArray dump = screenDump.dump(
        busy ? std::optional(ZScreenDump::Progress{received, total}) : std::nullopt);
    // The expected progress brings two braces, one for its own object and one for the dump's, in
    // place of the one cut off.
    QCOMPARE(dump, idle.chopped(1) + (busy ? progress : QByteArray("}")));
}

// The program's keys close the dump, after the screen's own and its progress.
void TestZScreenDump::programFactsLast()
{
    ZKbMainWidget screen(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3);
    screen.show();
    ZScreenDump screenDump{QString()};
    const QByteArray plain = screenDump.dump({ZScreenDump::Progress{5, 9}});
    // The callback writes into the dump's still open object and gives no commas of its own; the
    // expected text shows them in place.
    ZApplication::instance()->setDumpFacts([](ZJsonLine& json) {
        json.key("facts");
        json.beginArray();
        json.number(1);
        json.endArray();
        json.key("more");
        json.boolean(true);
    });
    const QByteArray dump = screenDump.dump({ZScreenDump::Progress{5, 9}});
    // Removed before comparing, since a failing QCOMPARE returns at once and would leave the
    // callback on the shared application. The last comparison checks that the dump is back to its
    // plain form.
    ZApplication::instance()->setDumpFacts({});
    QCOMPARE(dump, plain.chopped(1) + R"(,"facts":[1],"more":true})");
    QCOMPARE(screenDump.dump({ZScreenDump::Progress{5, 9}}), plain);
}

ZTEST_MAIN(TestZScreenDump)
#include "tst_zscreendump.moc"
