// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/mirrorTurns.h"

#include "engine/dataCounter.h"
#include "sign/signedTree.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

MirrorTurns::MirrorTurns(const QStringList& sources, const QString& file,
                         const std::optional<SumEntry>& signedEntry, FetchRequest& request)
    : urls(sources), local(file), entry(signedEntry)
{
    // A file longer than its sum within the cap is not the signed one.
    if (entry) {
        signedSizeCaps = entry->size <= request.cap;
        request.cap = std::min(request.cap, entry->size);
        request.total = entry->size;
        request.signedSize = true;
    }
    restart();
}

void MirrorTurns::restart()
{
    index = 0;
    first.reset();
    last = FetchOutcome::Failed;
    over = urls.isEmpty();
}

QString MirrorTurns::url() const
{
    return over ? QString() : urls.at(index);
}

void MirrorTurns::take(FetchOutcome outcome)
{
    if (outcome == FetchOutcome::Complete) {
        DataCounter::instance().add(QFileInfo(local).size());
        const QString mismatch = entry ? SignedTree::fileMismatch(local, *entry) : QString();
        if (!mismatch.isEmpty()) {
            qWarning("%s; refused", qUtf8Printable(mismatch));
            QFile::remove(local);
            outcome = FetchOutcome::Rejected;
        }
    } else if (outcome == FetchOutcome::TooLarge && signedSizeCaps) {
        outcome = FetchOutcome::Rejected;
    }
    last = outcome;
    if (!first)
        first = outcome;
    // Only a failure or a stall hints that another server may do better;
    // the check itself holds whichever server sends the file.
    const bool another = outcome == FetchOutcome::Failed || outcome == FetchOutcome::Stalled;
    over = !another || ++index >= urls.size();
}

FetchOutcome MirrorTurns::outcome() const
{
    // A file that came, or a fetch the user cancelled, ends the turns as it is.
    if (last == FetchOutcome::Complete || last == FetchOutcome::Cancelled)
        return last;
    return first.value_or(FetchOutcome::Failed);
}
