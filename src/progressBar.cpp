// SPDX-License-Identifier: GPL-2.0-or-later
#include "progressBar.h"

#include <QPainter>

// Above the soft keys of a window and the icon bar of the viewer alike.
static constexpr int stripHeight = 20;
// Distance from the screen's bottom edge to the strip's top: less its height of 20, 28 pixels stay
// free below it.
static constexpr int stripBottom = 48;

ProgressBar::ProgressBar(QWidget* screen) : QWidget(screen)
{
    setObjectName(QStringLiteral("progressBar"));
    setGeometry(0, screen->height() - stripBottom, screen->width(), stripHeight);
    QFont small;
    small.setPixelSize(13);
    setFont(small);
    hide();
}

void ProgressBar::setProgress(qint64 received, qint64 total)
{
    if (received == receivedBytes && total == totalBytes)
        return;
    receivedBytes = received;
    totalBytes = total;
    update();
}

static SizeUnits& stripUnits()
{
    // One object for the whole program, built at first use, so setUnits works before a strip
    // exists.
    static SizeUnits units;
    return units;
}

void ProgressBar::setUnits(const SizeUnits& units)
{
    stripUnits() = units;
}

QString ProgressBar::text(qint64 received, qint64 total)
{
    const SizeUnits& units = stripUnits();
    // An unknown total of -1 and a total of 0 both end here, before the division below.
    if (total <= 0)
        return sizeText(received, units);
    // Whole percent, rounded down: 1 of 3 bytes gives 33. More received than announced stays at
    // 100.
    const qint64 percent = qMin<qint64>(100, received * 100 / total);
    return QStringLiteral("%1 / %2  %3%")
        .arg(sizeText(received, units), sizeText(total, units))
        .arg(percent);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (totalBytes > 0) {
        // Multiplied before dividing, in 64 bits: a quarter received fills 60 of 240 pixels.
        const qint64 filled = width() * qMin(receivedBytes, totalBytes) / totalBytes;
        painter.fillRect(0, 0, int(filled), height(), QColor(0x2a, 0x6f, 0xb0));
    }
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text(receivedBytes, totalBytes));
}
