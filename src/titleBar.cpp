// SPDX-License-Identifier: GPL-2.0-or-later
#include "titleBar.h"

#include "ZAppInfoArea.h"
#include "ZKbMainWidget.h"
#include "loadPixmap.h"
#include "pathText.h"
#include "showNotice.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QTimer>

TitleBar::TitleBar(ZKbMainWidget& mainWindow)
    : QObject(&mainWindow), window(mainWindow),
      area(new ZAppInfoArea(&mainWindow, "", 0, ZSkinService::clsZAppInfoArea)),
      noticeTimer(new QTimer(this))
{
    window.setTitleBarWidget(area);
    noticeTimer->setObjectName(QStringLiteral("noticeTimer"));
    noticeTimer->setSingleShot(true);
    noticeTimer->setTimerType(Qt::PreciseTimer);
    connect(noticeTimer, &QTimer::timeout, this, &TitleBar::noticeOver);
}

void TitleBar::setPath(const QString& text)
{
    pathText = text;
    cutToFit = false;
}

void TitleBar::setFolderPath(const QString& path)
{
    // Measured when the area shows it: the folder's notices come first.
    pathText = path;
    cutToFit = true;
}

int TitleBar::areaWidth() const
{
    const int width = area->getWidth(1);
    return width == 0 ? 228 : width;
}

void TitleBar::showPath(bool signedMark, const QString& queueText)
{
    const QPixmap mark = signedMark ? loadPixmap(QStringLiteral("res/img/signed.png")) : QPixmap();
    const QFontMetrics metrics(window.font());
    if (cutToFit)
        pathText =
            shortenPath(pathText, areaWidth() - (signedMark ? mark.width() + 4 : 0), metrics);
    cutToFit = false;
    area->removeArea(1);
    if (signedMark)
        area->appendIcon(1, mark, QStringLiteral("signed"));
    shownQueueText = queueText;
    const bool pathFits =
        queueText.isEmpty() ||
        metrics.horizontalAdvance(pathText + QStringLiteral("  ") + queueText) <= areaWidth();
    if (pathFits)
        area->appendText(1, pathText, QStringLiteral("path"));
    if (!queueText.isEmpty())
        area->appendText(1, queueText, QStringLiteral("queue"));
    showsPath = true;
}

void TitleBar::showNotice(const QString& text, const QString& icon, int ms)
{
    showsPath = false;
    ::showNotice(*area, *noticeTimer, text, icon, ms);
}
