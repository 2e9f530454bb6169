// SPDX-License-Identifier: GPL-2.0-or-later
// A page flip of the screenshot viewer to another cached screenshot, against
// loading the other screenshot and painting it in a plain window.
#include "benchProgram.h"

#include "engine/globals.h"
#include "format/programLayout.h"
#include "sWidget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <benchmark/benchmark.h>

// Full-screen screenshots in the cache, with enough detail that PNG does not
// make them trivial: the package directory below the cache.
static QString cachedScreenshots()
{
    for (int n = 0; n < 2; ++n) {
        QImage picture(240, 320, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * (n + 1) % 256, y * 255 / 320, (x * y + n) % 256));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        writeProgramFile(QStringLiteral("cache/shots/screens/%1.png").arg(n), png);
    }
    return QStringLiteral("shots/");
}

// A flip with the right key to the other screenshot: loaded from the cache,
// decoded and drawn with the bar.
static void viewerFlip(benchmark::State& state)
{
    sWidget& viewer = benchViewer();
    viewer.Show(2, cachedScreenshots());
    runUntilPainted(&viewer);
    for (auto _ : state) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &right);
        if (!runUntilPainted(&viewer)) {
            state.SkipWithError("the viewer never painted");
            break;
        }
    }
    viewer.hide();
}
BENCHMARK(viewerFlip)->Unit(benchmark::kMicrosecond);

// A window that draws one pixmap, as the floor of a viewer frame.
class PixmapWindow : public QWidget {
public:
    QPixmap shot;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, shot); }
};

static void loadAndPaintFloor(benchmark::State& state)
{
    const QString dir = ProgramLayout::cacheRoot(prog_dir) + cachedScreenshots();
    PixmapWindow window;
    window.resize(240, 320);
    window.show();
    runUntilPainted(&window);
    int n = 0;
    for (auto _ : state) {
        n = 1 - n;
        window.shot.load(dir + QStringLiteral("screens/%1.png").arg(n));
        window.update();
        if (!runUntilPainted(&window)) {
            state.SkipWithError("the window never painted");
            break;
        }
    }
}
BENCHMARK(loadAndPaintFloor)->Unit(benchmark::kMicrosecond);
