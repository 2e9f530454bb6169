// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontInstall.h"

#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "frontWait.h"
#include "outcomeTexts.h"
#include "screenTexts.h"

#include <utility>

FrontInstall::FrontInstall(DownloadQueue& downloads, QWidget* window, ZSoftKey* keys,
                           const ScreenTexts& screenTexts, const OutcomeTexts& outcomeTexts,
                           Notify notice, WhenFree whenWindowFree, QObject* parent)
    : QObject(parent), queue(downloads), screen(window), softKey(keys), texts(screenTexts),
      outcomes(outcomeTexts), notify(std::move(notice)), whenFree(std::move(whenWindowFree))
{
}

FrontInstall::~FrontInstall() = default;

void FrontInstall::wait(int id, const std::function<void(bool)>& then)
{
    waited = id;
    installNoticed = false;
    front = std::make_unique<FrontWait>(screen, softKey, texts.cancelDownload, texts.hideDownload);
    FrontWait* wait = front.get();
    connect(wait, &FrontWait::cancelled, &queue, [this, id] { queue.cancel(id); });
    connect(wait, &FrontWait::hidden, this, [this, wait] {
        // Not from within its own event filter: it goes once that is over,
        // and follows the queue no more meanwhile.
        disconnect(&queue, nullptr, wait, nullptr);
        front.release()->deleteLater();
        waited = 0;
        emit hidden();
    });
    connect(&queue, &DownloadQueue::ended, wait, [this, wait, id, then](int ended) {
        if (ended != id)
            return;
        disconnect(&queue, nullptr, wait, nullptr);
        whenFree([this, id, then] { this->ended(id, then); });
    });
    connect(&queue, &DownloadQueue::changed, wait, [this, wait, id](int changed) {
        const DownloadQueue::Entry* entry = queue.entry(changed);
        if (changed != id || !entry)
            return;
        if (entry->state == DownloadQueue::State::Downloading)
            wait->showProgress(entry->received, entry->total);
        else if (entry->state == DownloadQueue::State::Fetched)
            wait->endProgress();
    });
    // Stays while the installer runs: its outcome takes its place. Shown
    // from the event loop, not from within the queue's own step.
    connect(
        &queue, &DownloadQueue::changed, wait,
        [this, id](int changed) {
            const DownloadQueue::Entry* entry = queue.entry(changed);
            if (changed == id && entry && entry->state == DownloadQueue::State::Installing &&
                !std::exchange(installNoticed, true))
                notify(lang_start_install, Notice::Passing);
        },
        Qt::QueuedConnection);
    if (const DownloadQueue::Entry* entry = queue.entry(id))
        wait->showProgress(entry->received, entry->total);
}

void FrontInstall::ended(int id, const std::function<void(bool)>& then)
{
    // The queue's own signal is still being delivered: the wait goes once that is over.
    front.release()->deleteLater();
    waited = 0;
    const DownloadQueue::Entry* entry = queue.entry(id);
    if (!entry)
        return;
    const PackageOutcome outcome = entry->outcome;
    queue.remove(id);
    // An installer that ended before its notice came from the event loop
    // still had it, before its outcome.
    const bool installerRan =
        outcome.step == PackageOutcome::Installed || outcome.step == PackageOutcome::InstallFailed;
    if (installerRan && !std::exchange(installNoticed, true))
        notify(lang_start_install, Notice::Passing);
    const OutcomeTexts::Text notice = outcomes.packageOutcome(outcome);
    notify(notice.text, notice.kind);
    then(outcome.step == PackageOutcome::Installed);
}
