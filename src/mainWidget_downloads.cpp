// SPDX-License-Identifier: GPL-2.0-or-later
// The download queue on the screen: the Downloads list, its Cancel, and Update all.
#include "mainWidget.h"

#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/packageInfoPage.h"
#include "engine/textHelpers.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "menuEntries.h"
#include "progressBar.h"

#include <QDir>
#include <QTimer>

void mainWidget::slot_downloads()
{
    downloadsMode = true;
    // The list's own menu: Cancel of the highlighted row.
    softKey->setOptMenu(ZSoftKey::LEFT, downloadMenu);
    optionsMenu->setItemEnabled(MainMenu::UpdateAll, false);
    showDownloads();
    pathText = texts.downloads;
    slot_infoArea();
}

void mainWidget::leaveDownloads()
{
    if (!downloadsMode)
        return;
    downloadsMode = false;
    softKey->setOptMenu(ZSoftKey::LEFT, optionsMenu);
    // The ends seen in the list leave it, once the ends signalled so far
    // have been taken (their notices and ticks), which comes from the event loop.
    QTimer::singleShot(0, queue, &DownloadQueue::forgetSeen);
}

void mainWidget::showDownloads()
{
    const int current = listBox->currentItem();
    listBox->clear();
    downloadRows.clear();
    const QPixmap icon = loadPixmap(QStringLiteral("res/img/pkg.png"));
    for (const DownloadQueue::Entry& entry : queue->entries()) {
        downloadRows.append(entry.id);
        appendItem(icon, downloadRowText(entry.id));
    }
    queue->markEndedSeen();
    if (current >= 0 && current < listBox->count())
        listBox->setCurrentItem(current);
    // A row that began to install meanwhile no longer offers Cancel.
    offerRowEntries();
}

QString mainWidget::downloadRowText(int id) const
{
    const DownloadQueue::Entry* entry = queue->entry(id);
    QString state;
    switch (entry->state) {
    case DownloadQueue::State::Waiting:
    case DownloadQueue::State::Fetched: // for its installer, and may still be cancelled
        state = texts.waiting;
        break;
    case DownloadQueue::State::Downloading:
        state = entry->total > 0 ? QStringLiteral("%1%").arg(entry->received * 100 / entry->total)
                                 : ProgressBar::text(entry->received, -1);
        break;
    case DownloadQueue::State::Installing:
        state = texts.installing;
        break;
    case DownloadQueue::State::Interrupted:
        state = texts.interrupted;
        break;
    case DownloadQueue::State::Installed:
        state = texts.installed;
        break;
    case DownloadQueue::State::Failed:
        state = packageOutcomeNotice(entry->outcome).text;
        break;
    case DownloadQueue::State::Cancelled:
        state = texts.cancelled;
        break;
    }
    return entry->package.record.name + QStringLiteral(": ") + state;
}

int mainWidget::currentDownload() const
{
    const int row = listBox->currentItem();
    return downloadsMode && row >= 0 && row < downloadRows.size() ? downloadRows.at(row) : 0;
}

void mainWidget::offerRowEntries()
{
    const int id = currentDownload();
    downloadMenu->setItemEnabled(DownloadMenu::InstallAgain, queue->mayInstallAgain(id));
    downloadMenu->setItemEnabled(DownloadMenu::Cancel, queue->mayCancel(id));
}

void mainWidget::slot_cancelDownload()
{
    queue->cancel(currentDownload());
}

void mainWidget::slot_installAgain()
{
    queue->installAgain(currentDownload());
}

void mainWidget::slot_updateAll()
{
    if (!indexMode || !updatesShown)
        return;
    const QString from = curDir;
    bool queuedAny = false;
    for (const IndexedPackage& indexed : catalog->updates())
        queuedAny = queueIndexed(indexed) || queuedAny;
    curDir = from;
    if (queuedAny)
        notify(texts.queued, Notice::Brief);
}

bool mainWidget::queueIndexed(const IndexedPackage& indexed)
{
    curDir = indexed.folder;
    const QString packageDir = ServerLayout::packageDir(indexed.folder, indexed.name);
    const FetchOutcome fetched = catalog->fetchInfo(packageDir, inFront());
    if (fetched != FetchOutcome::Complete) {
        showFetchFailure(fetched, lang_info_error);
        return false;
    }
    const PackageInfo page = catalog->info(packageDir, language);
    if (page.packageFile().isEmpty()) {
        notify(lang_pack_error, Notice::Failed);
        return false;
    }
    QueuedPackage queued;
    if (!queuedPackage(indexed.name, page, queued))
        return false;
    queue->append(queued);
    return true;
}
