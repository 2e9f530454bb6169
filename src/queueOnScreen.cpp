// SPDX-License-Identifier: GPL-2.0-or-later
#include "queueOnScreen.h"

#include "backgroundNotices.h"
#include "engine/downloadQueue.h"
#include "frontInstall.h"
#include "heldSteps.h"
#include "hiddenDownload.h"
#include "titleBar.h"

#include <utility>

QueueOnScreen::QueueOnScreen(const DownloadQueue& downloads, const FrontInstall& frontInstall,
                             const HiddenDownload& hiddenDownload, const TitleBar& titleBar,
                             BackgroundNotices& notices, HeldSteps& heldSteps, Screen window,
                             QObject* parent)
    : QObject(parent), queue(downloads), front(frontInstall), hidden(hiddenDownload),
      title(titleBar), background(notices), held(heldSteps), screen(std::move(window))
{
    // From the event loop: a notice is painted, which the queue's own step must not wait for.
    connect(
        &queue, &DownloadQueue::ended, this,
        [this](int id) { held.run([this, id] { ended(id); }); }, Qt::QueuedConnection);
    connect(&queue, &DownloadQueue::changed, this, &QueueOnScreen::changed);
    connect(&front, &FrontInstall::hidden, this, [this] {
        // Hidden: the user is back on the folder while it goes on.
        screen.showPath();
        screen.noteRow();
    });
}

void QueueOnScreen::changed()
{
    held.run(screen.relistDownloads);
    // The title follows a hidden download, unless a notice stands there,
    // and so does its row when its folder is shown.
    if (title.pathShown() && hidden.text() != title.queueText())
        screen.showPath();
    if (held.isListBuilt())
        screen.noteRow();
}

void QueueOnScreen::ended(int id)
{
    if (id == front.entry())
        return;
    // A package installed behind the screen: its lists say so before its notice.
    if (const DownloadQueue::Entry* entry = queue.entry(id);
        entry && entry->state == DownloadQueue::State::Installed)
        screen.installed(entry->package.record);
    if (const DownloadQueue::Entry* entry = queue.entry(id))
        background.keep(entry->outcome);
    background.showNext();
}
