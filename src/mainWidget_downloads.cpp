// SPDX-License-Identifier: GPL-2.0-or-later
// The download queue on the screen: the Downloads list shown, and Update all.
#include "mainWidget.h"

#include "ZListBox.h"
#include "downloadsList.h"
#include "engine/downloadQueue.h"
#include "engine/programEngine.h"
#include "packageOrder.h"

void mainWidget::showDownloads()
{
    held.listBuilding();
    const int current = listBox->currentItem();
    listBox->clear();
    downloads->show(appendRow);
    if (current >= 0 && current < listBox->count())
        listBox->setCurrentItem(current);
    // A row that began to install meanwhile no longer offers Cancel.
    downloads->offer();
    held.listBuilt();
}

void mainWidget::slot_updateAll()
{
    if (view.kind() == View::Kind::Results && view.found() == View::Found::Updates)
        order->queueAll(engine->catalog().updates(), inFront());
}
