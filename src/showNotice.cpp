// SPDX-License-Identifier: GPL-2.0-or-later
#include "showNotice.h"

#include "ZAppInfoArea.h"
#include "loadPixmap.h"

#include <QCoreApplication>
#include <QEvent>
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
    // let the notice be painted first. Its paint is posted at low priority,
    // behind an ended command's signal that would replace it unpainted: sent
    // before the other events run.
    QCoreApplication::sendPostedEvents(area.window(), QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    if (ms != 0)
        timer.start(ms);
}

QString noticeIcon(Notice kind)
{
    switch (kind) {
    case Notice::Working:
        return QStringLiteral("res/img/open_with.png");
    case Notice::Failed:
    case Notice::Lasting:
        return QStringLiteral("res/img/error.png");
    case Notice::Passing:
    case Notice::Brief:
    case Notice::Done:
    case Notice::Outcome:
        break;
    }
    return QStringLiteral("res/img/warning.png");
}

int noticeMs(Notice kind)
{
    switch (kind) {
    case Notice::Brief:
        return 1000;
    case Notice::Done:
        return 1500;
    case Notice::Outcome:
    case Notice::Failed:
        return 2000;
    case Notice::Working:
    case Notice::Passing:
    case Notice::Lasting:
        break;
    }
    return 0;
}

void showNotice(ZAppInfoArea& area, QTimer& timer, const QString& text, Notice kind)
{
    showNotice(area, timer, text, noticeIcon(kind), noticeMs(kind));
}
