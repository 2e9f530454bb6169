// SPDX-License-Identifier: GPL-2.0-or-later
#include "sWidget.h"

#include "ZAppInfoArea.h"
#include "ZSkinService.h"
#include "download.h"
#include "engine/globals.h"
#include "engine/serverSession.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "showNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

sWidget::sWidget(ServerSession& shotSession)
    : ZKbMainWidget(ZHeader::MAINDISPLAY_HEADER, nullptr, "ZMainWidget", 3), session(shotSession)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    fullScreenModeChanged(true);
    resize(240, 320);
    noticeArea = new ZAppInfoArea(this, "", 0, ZSkinService::clsZAppInfoArea);
    noticeArea->setGeometry(0, 0, 240, noticeArea->sizeHint().height());
    noticeArea->hide();
    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, this, &QWidget::hide);
    // Screenshots come from servers: a picture that would need more than
    // this (a decompression bomb) is refused instead of eating the memory.
    QImageReader::setAllocationLimit(32);
    hide();
}

void sWidget::Show(int count, QString dir)
{
    if (count < 1)
        return;
    // A notice of the last opening, still up, would close this one.
    noticeTimer->stop();
    noticeArea->removeArea(1);
    noticeArea->hide();
    show();
    QDir(session.cacheRoot() + dir).mkdir(ServerLayout::screenshotsName());
    shotDir = dir;
    // Until the first one is there, the frame shows no other package's picture.
    shot = QPixmap();
    shotFile.clear();
    barVisible = true;
    shotIndex = 0;
    drawnIndex = 0;
    shotCount = count;
    redrawSoon();
}

QPoint sWidget::placement(const QSize& size)
{
    return QPoint(size.width() < 240 ? (240 - size.width()) / 2 : 0,
                  size.height() < 320 ? (320 - size.height()) / 2 : 0);
}

int sWidget::pageIndex(int index, int count, int step)
{
    // Written to stay inside 0..count-1 without overflow for any count.
    if (step < 0)
        return index <= 0 ? count - 1 : index - 1;
    return index >= count - 1 ? 0 : index + 1;
}

void sWidget::redrawSoon()
{
    QTimer::singleShot(0, this, &sWidget::draw);
}

void sWidget::draw()
{
    const QString file = ServerLayout::screenshotFile(shotDir, shotIndex);
    const QString local = session.cacheRoot() + file;
    if (QFileInfo::exists(local)) {
        drawShot(local, false, FetchOutcome::Complete);
        return;
    }
    FetchRequest request;
    request.cap = FetchCap::screenshot;
    const auto inFront = [this](const QString& to, const QString& url, const FetchRequest& asked,
                                ServerSession::Done done) {
        fetchFile(to, url, FetchOptions(asked, this), std::move(done));
    };
    // A screenshot that fails its check is gone from the cache: not drawn.
    session.fetch(local, file, request, inFront, [this, file, local](FetchOutcome fetched) {
        // The viewer's Cancel is its close key: a cancelled fetch closes it,
        // after the notice the other downloads' Cancel shows.
        if (fetched == FetchOutcome::Cancelled) {
            noticeArea->show();
            noticeArea->raise();
            showNotice(*noticeArea, *noticeTimer, lang_down_cancel, Notice::Brief);
            return;
        }
        // Closed or paged on meanwhile, the viewer draws what it shows now.
        if (isVisible() && file == ServerLayout::screenshotFile(shotDir, shotIndex))
            drawShot(local, true, fetched);
        else if (isVisible())
            redrawSoon();
    });
}

void sWidget::drawShot(const QString& local, bool fetchedNow, FetchOutcome fetched)
{
    // Nothing but a fetch changes a cached screenshot while the viewer is
    // up: the picture is decoded again only when it is another one or new.
    if (fetchedNow || local != shotFile) {
        shot = QPixmap();
        // A failed fetch draws the frame without a screenshot.
        if (fetched == FetchOutcome::Complete)
            shot.load(local);
        shotFile = local;
    }
    drawnIndex = shotIndex;
    repaint();
    emit shown();
}

// Painted straight into the window, not composed off-screen first: a flip
// costs one copy of the screenshot, not two of the whole screen.
void sWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect shotRect(placement(shot.size()), shot.size());
    // Only what an opaque screenshot leaves uncovered is filled.
    const QRegion covered = shot.hasAlphaChannel() ? QRegion() : QRegion(shotRect);
    for (const QRect& uncovered : QRegion(rect()).subtracted(covered))
        painter.fillRect(uncovered, Qt::black);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // The outline as four one-pixel bars: stroked, a line this tall is drawn
    // span by span, and costs more than the whole screenshot.
    const QColor outline = painter.pen().color();
    painter.fillRect(0, 0, 240, 1, outline);
    painter.fillRect(0, 319, 240, 1, outline);
    painter.fillRect(0, 1, 1, 318, outline);
    painter.fillRect(239, 1, 1, 318, outline);
    painter.drawPixmap(shotRect.topLeft(), shot);
    if (barVisible) {
        QFont barFont;
        barFont.setPixelSize(15);
        painter.setFont(barFont);
        painter.setPen(Qt::white);
        painter.drawPixmap(4, 294, loadPixmap(QStringLiteral("res/img/info.png")));
        painter.drawPixmap(212, 294, loadPixmap(QStringLiteral("res/img/close.png")));
        painter.drawPixmap(98, 294, loadPixmap(QStringLiteral("res/img/space.png")));
        painter.drawPixmap(75, 298, loadPixmap(QStringLiteral("res/img/left.png")));
        painter.drawPixmap(149, 298, loadPixmap(QStringLiteral("res/img/right.png")));
        painter.drawText(QRect(0, 294, 240, 24), Qt::AlignCenter,
                         QStringLiteral("%1/%2").arg(drawnIndex + 1).arg(shotCount));
    }
}

void sWidget::keyPressEvent(QKeyEvent* event)
{
    // While the notice of a cancelled fetch shows, the viewer is closing:
    // only the close keys act, at once.
    const int key = event->key();
    if (noticeTimer->isActive() && key != Qt::Key_F2 && key != Qt::Key_F3)
        return;
    switch (key) {
    case Qt::Key_Left:
        shotIndex = pageIndex(shotIndex, shotCount, -1);
        redrawSoon();
        break;
    case Qt::Key_Right:
        shotIndex = pageIndex(shotIndex, shotCount, 1);
        redrawSoon();
        break;
    case Qt::Key_F1:
        barVisible = !barVisible;
        redrawSoon();
        break;
    case Qt::Key_F2:
    case Qt::Key_F3:
        hide();
        break;
    default:
        break;
    }
}
