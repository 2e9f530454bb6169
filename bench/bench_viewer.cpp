// SPDX-License-Identifier: GPL-2.0-or-later
// One frame of the screenshot viewer from the cache, against one drawPixmap
// of the same screenshot into a screen-sized pixmap.
#include "benchProgram.h"

#include "main.h"
#include "sWidget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

// A full-screen screenshot in the cache, with enough detail that PNG does not
// make it trivial: the package directory below the cache.
static QString cachedScreenshot()
{
    QImage picture(240, 320, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y * 255 / 320, (x * y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    writeProgramFile(QStringLiteral("cache/shots/screens/0.png"), png);
    return QStringLiteral("shots/");
}

static void viewerFrame(benchmark::State& state)
{
    sWidget& viewer = benchViewer();
    viewer.Show(1, cachedScreenshot());
    // The first frame, which the viewer draws from the event loop.
    QCoreApplication::processEvents();
    for (auto _ : state)
        QMetaObject::invokeMethod(&viewer, "draw");
    viewer.hide();
}
BENCHMARK(viewerFrame)->Unit(benchmark::kMicrosecond);

static void drawPixmapFloor(benchmark::State& state)
{
    const QPixmap shot(prog_dir + QStringLiteral("cache/") + cachedScreenshot() +
                       QStringLiteral("screens/0.png"));
    QPixmap target(240, 320);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, shot);
    }
}
BENCHMARK(drawPixmapFloor)->Unit(benchmark::kMicrosecond);
