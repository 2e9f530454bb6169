// SPDX-License-Identifier: GPL-2.0-or-later
#include "showNotice.h"

#include "ZAppInfoArea.h"
#include "loadPixmap.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>

void showNotice(ZAppInfoArea& area, QTimer& timer, const QString& text, const QString& icon, int ms)
{
    // Before the events run below: an older notice's time must not cut this one short.
    timer.stop();
    area.removeArea(1);
    if (!icon.isEmpty())
        area.appendIcon(1, loadPixmap(icon), QString());
    area.appendText(1, text, QString());
    // Callers block right after this (a shell command or a modal wait):
    // let the notice be painted first.
    QCoreApplication::processEvents();
    if (ms != 0)
        timer.start(ms);
}
