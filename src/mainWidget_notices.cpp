// SPDX-License-Identifier: GPL-2.0-or-later
// Status notices in area 1 of the info area.
#include "mainWidget.h"

#include "QDaemonApp.h"
#include "ZAppInfoArea.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "pathText.h"
#include "showNotice.h"

#include <QFontMetrics>
#include <QTimer>

#include <utility>

void mainWidget::showNotyfi(QString text, QString icon, int ms)
{
    pathShown = false;
    // The events run to paint it rebuild no list and mark no row.
    const bool painting = std::exchange(paintingNotice, true);
    showNotice(*infoArea, *noticeTimer, text, icon, ms);
    paintingNotice = painting;
    replayHeld();
}

void mainWidget::whenFree(const std::function<void()>& step)
{
    if (!listReady || paintingNotice)
        heldSteps.append(step);
    else
        step();
}

void mainWidget::replayHeld()
{
    while (listReady && !paintingNotice && !heldSteps.isEmpty())
        heldSteps.takeFirst()();
}

void mainWidget::notify(const QString& text, Notice kind)
{
    showNotyfi(text, noticeIcon(kind), noticeMs(kind));
}

void mainWidget::showFetchFailure(FetchOutcome outcome, const QString& errorText)
{
    const OutcomeTexts::Text notice = outcomes.fetchFailure(outcome, errorText);
    notify(notice.text, notice.kind);
}

void mainWidget::showPackageOutcome(const PackageOutcome& outcome)
{
    const OutcomeTexts::Text notice = outcomes.packageOutcome(outcome);
    notify(notice.text, notice.kind);
}

void mainWidget::queueEnded(int id)
{
    if (id == frontEntry)
        return;

    // A package of this server installed behind the screen: its row shown takes the mark.
    if (const DownloadQueue::Entry* entry = queue->entry(id);
        entry && entry->state == DownloadQueue::State::Installed &&
        entry->package.record.server == server)
        markInstalled(entry->package.record.folder, entry->package.record.name);
    if (const DownloadQueue::Entry* entry = queue->entry(id))
        pendingNotices.append(entry->outcome);
    showPendingNotice();
}

void mainWidget::showPendingNotice()
{
    // Never over a notice of the user's own step, nor during a step in front.
    if (!pathShown || a->isBusy())
        return;
    if (!pendingNotices.isEmpty())
        showPackageOutcome(pendingNotices.takeFirst());
}

void mainWidget::slot_infoArea()
{
    if (!uncutPath.isEmpty() && pathText == uncutPath) {
        const int width = infoArea->getWidth(1);
        pathText = shortenPath(pathText, width == 0 ? 228 : width, QFontMetrics(font()));
    }
    uncutPath.clear();
    infoArea->removeArea(1);
    infoArea->appendText(1, pathText, QStringLiteral("path"));
    pathShown = true;
    // After the step that showed the path has shown its own notice, if it does.
    if (!pendingNotices.isEmpty())
        QTimer::singleShot(0, this, &mainWidget::showPendingNotice);
}
