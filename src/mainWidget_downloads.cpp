// SPDX-License-Identifier: GPL-2.0-or-later
// The download queue on the screen: the Downloads list, its Cancel, and Update all.
#include "mainWidget.h"

#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "menuEntries.h"
#include "packageOrder.h"

void mainWidget::showDownloads()
{
    held.listBuilding();
    const int current = listBox->currentItem();
    listBox->clear();
    downloadRows.show(*queue, outcomes, appendRow);
    if (current >= 0 && current < listBox->count())
        listBox->setCurrentItem(current);
    // A row that began to install meanwhile no longer offers Cancel.
    offerRowEntries();
    held.listBuilt();
}

int mainWidget::currentDownload() const
{
    return view.kind() == View::Kind::Downloads ? downloadRows.entry(listBox->currentItem()) : 0;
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
        order->queueAll(catalog->updates(), inFront());
}
