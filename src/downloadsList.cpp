// SPDX-License-Identifier: GPL-2.0-or-later
#include "downloadsList.h"

#include "engine/downloadQueue.h"
#include "loadPixmap.h"
#include "outcomeTexts.h"

#include <QPixmap>

void DownloadsList::show(DownloadQueue& queue, const OutcomeTexts& outcomes, const Append& append)
{
    rows.clear();
    const QPixmap icon = loadPixmap(QStringLiteral("res/img/pkg.png"));
    for (const DownloadQueue::Entry& entry : queue.entries()) {
        rows.append(entry.id);
        append(icon, outcomes.downloadRow(queue, entry.id));
    }
    queue.markEndedSeen();
}

int DownloadsList::entry(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row) : 0;
}
