// SPDX-License-Identifier: GPL-2.0-or-later
#include "hiddenDownload.h"

#include "ZListBox.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/textHelpers.h"
#include "frontInstall.h"
#include "screenTexts.h"

// Reads the queue afresh on each call to turn its running download into a short text, and moves
// that text between list rows. Only notedRow is kept between calls, so that a note can be cleared
// once its row no longer applies.
HiddenDownload::HiddenDownload(const DownloadQueue& downloads, const FrontInstall& frontWait,
                               const ScreenTexts& screenTexts)
    : queue(downloads), front(frontWait), texts(screenTexts)
{
}

QString HiddenDownload::text() const
{
    if (front.entry())
        return QString();
    for (const DownloadQueue::Entry& entry : queue.entries())
        if (entry.state == DownloadQueue::State::Downloading)
            return entry.total > 0
                       ? QString::number(qMin<qint64>(100, entry.received * 100 / entry.total)) +
                             QLatin1Char('%')
                       : sizeText(entry.received, texts.units);
    return QString();
}

void HiddenDownload::note(ZListBox& list, const RowOf& rowOf)
{
    int row = -1;
    const QString progress = text();
    if (!progress.isEmpty())
        for (const DownloadQueue::Entry& entry : queue.entries())
            if (entry.state == DownloadQueue::State::Downloading &&
                entry.package.record.server == server)
                row = rowOf(entry.package.record.folder, entry.package.record.name);
    if (notedRow != row)
        list.setItemNote(notedRow, QString());
    notedRow = row;
    if (row >= 0)
        list.setItemNote(row, progress);
}
