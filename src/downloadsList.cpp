// SPDX-License-Identifier: GPL-2.0-or-later
#include "downloadsList.h"

#include "ZListBox.h"
#include "ZOptionsMenu.h"
#include "engine/downloadQueue.h"
#include "loadPixmap.h"
#include "menuEntries.h"
#include "outcomeTexts.h"
#include "windowMenus.h"

#include <QPixmap>

// Keeps the ids of the queue's entries in the order their rows were appended, so that a row number
// leads back to its entry. show() fills them, clear() drops them, and the menu's state and actions
// find their entry through current(). Row numbers fit only while the list on the screen holds just
// the rows show() gave it.
DownloadsList::DownloadsList(DownloadQueue& downloads, const OutcomeTexts& outcomeTexts,
                             const ScreenTexts& texts, const ZListBox& listBox, QObject* parent)
    : QObject(parent), queue(downloads), outcomes(outcomeTexts), list(listBox),
      rowMenu(windowDownloadMenu(this, texts))
{
    // The list tells nothing of its highlight moving: the entries are set as the menu opens.
    connect(rowMenu, &ZOptionsMenu::aboutToShow, this, &DownloadsList::offer);
}

// The menu has no parent, as the toolkit's menus: the list owns it.
DownloadsList::~DownloadsList()
{
    delete rowMenu;
}

void DownloadsList::show(const Append& append)
{
    rows.clear();
    const QPixmap icon = loadPixmap(QStringLiteral("res/img/pkg.png"));
    for (const DownloadQueue::Entry& entry : queue.entries()) {
        rows.append(entry.id);
        append(icon, outcomes.downloadRow(queue, entry.id));
    }
    // Follows the loop, so that the rows' texts are made before the ends are marked.
    queue.markEndedSeen();
}

void DownloadsList::clear()
{
    rows.clear();
}

bool DownloadsList::offersOn(int row) const
{
    // A row outside the list, such as -1, gives id 0, which stands for no entry.
    const int id = row >= 0 && row < rows.size() ? rows.at(row) : 0;
    return queue.mayCancel(id) || queue.mayInstallAgain(id);
}

int DownloadsList::current() const
{
    const int row = list.currentItem();
    return row >= 0 && row < rows.size() ? rows.at(row) : 0;
}

void DownloadsList::offer()
{
    const int id = current();
    rowMenu->setItemEnabled(DownloadMenu::InstallAgain, queue.mayInstallAgain(id));
    rowMenu->setItemEnabled(DownloadMenu::Cancel, queue.mayCancel(id));
}

void DownloadsList::cancel()
{
    // The highlight is looked up anew: this acts on the row highlighted now, not on the one
    // offer() saw.
    queue.cancel(current());
}

void DownloadsList::installAgain()
{
    queue.installAgain(current());
}
