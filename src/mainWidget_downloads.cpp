// SPDX-License-Identifier: GPL-2.0-or-later
// The download queue on the screen: the Downloads list, its Cancel, and Update all.
#include "mainWidget.h"

#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "format/serverLayout.h"
#include "loadPixmap.h"
#include "menuEntries.h"

#include <QTimer>

void mainWidget::showDownloads()
{
    held.listBuilding();
    const int current = listBox->currentItem();
    listBox->clear();
    downloadRows.clear();
    const QPixmap icon = loadPixmap(QStringLiteral("res/img/pkg.png"));
    for (const DownloadQueue::Entry& entry : queue->entries()) {
        downloadRows.append(entry.id);
        appendItem(icon, outcomes.downloadRow(*queue, entry.id));
    }
    queue->markEndedSeen();
    if (current >= 0 && current < listBox->count())
        listBox->setCurrentItem(current);
    // A row that began to install meanwhile no longer offers Cancel.
    offerRowEntries();
    held.listBuilt();
}

int mainWidget::currentDownload() const
{
    const int row = listBox->currentItem();
    return view.kind() == View::Kind::Downloads && row >= 0 && row < downloadRows.size()
               ? downloadRows.at(row)
               : 0;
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
    if (view.kind() == View::Kind::Results && view.found() == View::Found::Updates)
        queueIndexed(catalog->updates(), false);
}

void mainWidget::queueIndexed(QList<IndexedPackage> packages, bool queuedAny)
{
    if (packages.isEmpty()) {
        if (queuedAny)
            notify(texts.queued, Notice::Brief);
        return;
    }
    const IndexedPackage indexed = packages.takeFirst();
    const QString packageDir = ServerLayout::packageDir(indexed.folder, indexed.name);
    catalog->fetchInfo(packageDir, inFront(), [=](FetchOutcome fetched) {
        QueuedPackage queued;
        const PackageInfo page = catalog->info(packageDir, language);
        if (fetched != FetchOutcome::Complete) {
            showFetchFailure(fetched, lang_info_error);
        } else if (page.packageFile().isEmpty()) {
            notify(lang_pack_error, Notice::Failed);
        } else if (queuedPackage(indexed.folder, indexed.name, page, queued)) {
            queue->append(queued);
            queueIndexed(packages, true);
            return;
        }
        queueIndexed(packages, queuedAny);
    });
}
