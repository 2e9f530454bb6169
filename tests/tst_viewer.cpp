// SPDX-License-Identifier: GPL-2.0-or-later
#include "bundortestmain.h"
#include "engine/serverSession.h"
#include "sWidget.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <climits>
#include <memory>

// Tests the screenshot viewer in two ways: its static calculations are called directly, and its
// bar is checked by grabbing the painted widget. viewerOn opens a viewer and sends it keys, frame
// grabs it, and the counter's band is compared with text drawn here, the icons' squares blacked
// out on both sides. initTestCase has to come first, as it makes the screenshot fetches fail and
// writes the icon files. Painting may come later than a key press, so frames are compared in
// retrying checks before single pixels are read.
class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void pageIndex_data();
    void pageIndex();
    void counter_data();
    void counter();
    void barIcons();
    void emptyCountKeepsViewerClosed_data();
    void emptyCountKeepsViewerClosed();
};

namespace {

// An icon file and the screen pixel where its top left corner must appear. Each icon has its own
// colour, so two swapped icons are noticed.
struct BarIcon {
    const char* file;
    QPoint corner;
    QRgb colour;
};

// Tiny opaque squares, so that a corner is one pixel and the counter stays clear of most of them.
const BarIcon icons[] = {
    {"info.png", {4, 294}, qRgb(255, 0, 0)},      {"close.png", {212, 294}, qRgb(0, 255, 0)},
    {"space.png", {98, 294}, qRgb(0, 0, 255)},    {"left.png", {75, 298}, qRgb(255, 255, 0)},
    {"right.png", {149, 298}, qRgb(0, 255, 255)},
};
constexpr int IconSize = 2;
// Covers columns 1 to 238 and rows 294 to 317 of the 240 by 320 screen. All the icon squares lie
// inside it, which counterOnly relies on.
const QRect counterBand(1, 294, 238, 24); // the counter's rectangle without the outline columns

// No server is entered: a screenshot's fetch fails, and the frame is drawn without it.
ServerSession& noServer()
{
    // One session serves all viewers; as a static it outlives each of them.
    static ServerSession session(prog_dir, server);
    return session;
}

// Show comes before the keys, so that they act on a viewer that already has its count.
std::unique_ptr<sWidget> viewerOn(int count, const QList<int>& keys)
{
    auto viewer = std::make_unique<sWidget>(noServer());
    viewer->Show(count, QStringLiteral("pkg/"));
    for (int key : keys)
        QTest::keyClick(viewer.get(), Qt::Key(key));
    return viewer;
}

// The fixed format matters: images of different formats never compare equal, and its opaque pixels
// match qRgb values directly.
QImage frame(sWidget& viewer)
{
    return viewer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The counter band with the icons' squares blacked out, so that only the text is compared.
QImage counterOnly(QImage band)
{
    QPainter painter(&band);
    // Icon corners are screen positions and the band starts at (1, 294), so the icon at (75, 298)
    // is blacked out at (74, 4).
    for (const BarIcon& icon : icons)
        painter.fillRect(QRect(icon.corner - counterBand.topLeft(), QSize(IconSize, IconSize)),
                         Qt::black);
    return band;
}

// Centres the text over all 240 columns, then cuts off the first and last to match counterBand.
// The squares are blacked out here too, so a long counter that reaches under an icon still
// compares equal.
QImage expectedCounter(const QString& text)
{
    QImage band(QSize(240, counterBand.height()), QImage::Format_RGB32);
    band.fill(Qt::black);
    QPainter painter(&band);
    QFont font;
    // Font, size and alignment must equal the viewer's own, since the comparison is pixel by
    // pixel.
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band.rect(), Qt::AlignCenter, text);
    painter.end();
    return counterOnly(band.copy(1, 0, counterBand.width(), counterBand.height()));
}

} // namespace

void TestViewer::initTestCase()
{
    // No screenshot is ever there: every frame shows the bar on black.
    wget = QStringLiteral("false");
    QDir(testProgramDir()).mkpath(QStringLiteral("res/img"));
    for (const BarIcon& icon : icons) {
        QImage square(IconSize, IconSize, QImage::Format_RGB32);
        square.fill(icon.colour);
        // If a save fails, QtTest runs none of the tests, instead of letting them fail one by one
        // over absent icons.
        QVERIFY(
            square.save(testProgramDir() + QStringLiteral("res/img/") + QLatin1String(icon.file)));
    }
}

void TestViewer::placement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    // Half of the space left on each axis: (240 - 200) / 2 = 20 and (320 - 150) / 2 = 85.
    QTest::newRow("smaller, centred") << QSize(200, 150) << QPoint(20, 85);
    QTest::newRow("odd margins round down") << QSize(201, 151) << QPoint(19, 84);
    QTest::newRow("one pixel short") << QSize(239, 319) << QPoint(0, 0);
    QTest::newRow("screen size") << QSize(240, 320) << QPoint(0, 0);
    // Halving the space would give (-40, -80); the corner is held at 0, so the picture's top left
    // part stays in view.
    QTest::newRow("larger, cut at right and bottom") << QSize(320, 480) << QPoint(0, 0);
    // Each axis is treated alone: the width is held at 0 while the height is still centred, (320 -
    // 100) / 2 = 110.
    QTest::newRow("wide only") << QSize(480, 100) << QPoint(0, 110);
    QTest::newRow("tall only") << QSize(100, 480) << QPoint(70, 0);
    QTest::newRow("no picture") << QSize(0, 0) << QPoint(120, 160);
}

void TestViewer::placement()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QCOMPARE(sWidget::placement(size), corner);
}

void TestViewer::pageIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("next");
    QTest::newRow("forwards") << 0 << 5 << 1 << 1;
    QTest::newRow("forwards from the last wraps") << 4 << 5 << 1 << 0;
    QTest::newRow("backwards") << 3 << 5 << -1 << 2;
    QTest::newRow("backwards from the first wraps") << 0 << 5 << -1 << 4;
    QTest::newRow("one, forwards") << 0 << 1 << 1 << 0;
    QTest::newRow("one, backwards") << 0 << 1 << -1 << 0;
    QTest::newRow("largest count, backwards from the first") << 0 << INT_MAX << -1 << INT_MAX - 1;
    // Adding the count before taking the remainder would overflow here: 2147483646 + 1 +
    // 2147483647 does not fit an int.
    QTest::newRow("largest count, forwards from the last") << INT_MAX - 1 << INT_MAX << 1 << 0;
    QTest::newRow("largest count, forwards to the last")
        << INT_MAX - 2 << INT_MAX << 1 << INT_MAX - 1;
    QTest::newRow("largest count, backwards from the last")
        << INT_MAX - 1 << INT_MAX << -1 << INT_MAX - 2;
}

void TestViewer::pageIndex()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(int, next);
    QCOMPARE(sWidget::pageIndex(index, count, step), next);
}

void TestViewer::counter_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("counter");
    // The counter is the zero-based page index plus one, then the count.
    QTest::newRow("first of five") << 5 << QList<int>{} << "1/5";
    QTest::newRow("left from the first") << 5 << QList<int>{Qt::Key_Left} << "5/5";
    QTest::newRow("and right again") << 5 << QList<int>{Qt::Key_Left, Qt::Key_Right} << "1/5";
    QTest::newRow("right") << 5 << QList<int>{Qt::Key_Right, Qt::Key_Right} << "3/5";
    QTest::newRow("one screenshot") << 1 << QList<int>{Qt::Key_Right} << "1/1";
    QTest::newRow("largest count") << INT_MAX << QList<int>{} << "1/2147483647";
    // Left wraps to index 2147483646, and adding one for display just fits an int.
    QTest::newRow("largest count, left")
        << INT_MAX << QList<int>{Qt::Key_Left} << "2147483647/2147483647";
    QTest::newRow("largest count, left and right")
        << INT_MAX << QList<int>{Qt::Key_Left, Qt::Key_Right} << "1/2147483647";
    QTest::newRow("other keys ignored") << 5 << QList<int>{Qt::Key_Up, Qt::Key_Return} << "1/5";
    // Right moves to the second page; hiding and showing the bar must not lose it.
    QTest::newRow("bar back after F1 twice")
        << 5 << QList<int>{Qt::Key_Right, Qt::Key_F1, Qt::Key_F1} << "2/5";
}

void TestViewer::counter()
{
    QFETCH(int, count);
    QFETCH(QList<int>, keys);
    QFETCH(QString, counter);
    const auto viewer = viewerOn(count, keys);
    // A new viewer's buffer is black, so the comparison cannot pass before the frame is drawn.
    QTRY_COMPARE(counterOnly(frame(*viewer).copy(counterBand)), expectedCounter(counter));
}

void TestViewer::barIcons()
{
    auto viewer = viewerOn(1, {});
    // The first icon's corner pixel tells whether the bar is painted; it sits at the left edge,
    // far from the centred "1/1".
    const auto drawn = [&viewer] {
        return frame(*viewer).pixel(icons[0].corner) == icons[0].colour;
    };
    QTRY_VERIFY(drawn());
    QImage shown = frame(*viewer);
    for (const BarIcon& icon : icons) {
        QCOMPARE(shown.pixel(icon.corner), icon.colour);
        // The pixels to the left and above must differ, which proves this is the square's corner
        // and not just a point inside it.
        QVERIFY(shown.pixel(icon.corner - QPoint(1, 0)) != icon.colour);
        QVERIFY(shown.pixel(icon.corner - QPoint(0, 1)) != icon.colour);
    }

    QTest::keyClick(viewer.get(), Qt::Key_F1);
    QTRY_VERIFY(!drawn());
    QImage black(counterBand.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    // The whole band is compared, so the counter and all icons must be gone, not only the one that
    // drawn() looks at.
    QCOMPARE(frame(*viewer).copy(counterBand), black);
}

void TestViewer::emptyCountKeepsViewerClosed_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -3;
    // INT_MIN catches arithmetic on the count, as even count - 1 would overflow.
    QTest::newRow("smallest") << INT_MIN;
}

void TestViewer::emptyCountKeepsViewerClosed()
{
    QFETCH(int, count);
    // Left is sent as well: with no pages there is nothing to wrap to, and the key must not bring
    // the viewer up.
    const auto viewer = viewerOn(count, {Qt::Key_Left});
    QVERIFY(!viewer->isVisible());
}

BUNDOR_TEST_MAIN(TestViewer)
#include "tst_viewer.moc"
