// SPDX-License-Identifier: GPL-2.0-or-later
#include "backgroundNotices.h"

#include "QDaemonApp.h"
#include "titleBar.h"

#include <QTimer>

BackgroundNotices::BackgroundNotices(const TitleBar& titleBar, Show showOutcome, QObject* parent)
    : QObject(parent), title(titleBar), show(std::move(showOutcome))
{
}

void BackgroundNotices::keep(const PackageOutcome& outcome)
{
    pending.append(outcome);
}

void BackgroundNotices::pathShown()
{
    if (!pending.isEmpty())
        QTimer::singleShot(0, this, &BackgroundNotices::showNext);
}

void BackgroundNotices::showNext()
{
    // Never over a notice of the user's own step, nor during a step in front.
    if (!title.pathShown() || a->isBusy())
        return;
    if (!pending.isEmpty())
        show(pending.takeFirst());
}
