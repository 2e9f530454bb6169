// SPDX-License-Identifier: GPL-2.0-or-later
#include "outcomeTexts.h"

#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "progressBar.h"
#include "screenTexts.h"

// Turns the end of a fetch, a package job or a server entry into a text and the kind of notice to
// show it with. The other methods lean on fetchFailure(), so a cancelled or rejected fetch reads
// the same wherever it happened. downloadRow() in turn takes the text of a failed entry from
// packageOutcome(). Nothing is shown here: the callers get the text and pass it on.
OutcomeTexts::Text OutcomeTexts::fetchFailure(FetchOutcome outcome, const QString& errorText) const
{
    // What the user cancelled is no failure: the page's own Cancel notice.
    if (outcome == FetchOutcome::Cancelled)
        return {lang_down_cancel, Notice::Brief};
    // Only outcomes without a text of their own fall through to the caller's errorText.
    const QString text = outcome == FetchOutcome::Stalled    ? texts.stalled
                         : outcome == FetchOutcome::Rejected ? texts.badSignature
                                                             : errorText;
    return {text, Notice::Failed};
}

OutcomeTexts::Text OutcomeTexts::packageOutcome(const PackageOutcome& outcome) const
{
    switch (outcome.step) {
    case PackageOutcome::NoSpace:
        return {texts.noSpace, Notice::Failed};
    case PackageOutcome::FetchFailed:
        return fetchFailure(outcome.fetched, lang_pack_error);
    case PackageOutcome::InstallFailed:
        return {texts.installFailed, Notice::Failed};
    // Leaves the switch for the success notice below, which also serves as the return for a value
    // outside the cases.
    case PackageOutcome::Installed:
        break;
    }
    return {texts.installed, Notice::Outcome};
}

std::optional<OutcomeTexts::Text> OutcomeTexts::entryFailure(ServerSession::Entry entry) const
{
    switch (entry) {
    case ServerSession::Entry::Refused:
        // Rejected picks its own text in fetchFailure(), so the second argument is not read; the
        // same holds for Cancelled below.
        return fetchFailure(FetchOutcome::Rejected, texts.badSignature);
    case ServerSession::Entry::Changed:
        return Text{texts.signatureChanged, Notice::Failed};
    case ServerSession::Entry::FutureSerial:
        return Text{texts.checkDate, Notice::Failed};
    case ServerSession::Entry::Cancelled:
        return fetchFailure(FetchOutcome::Cancelled, lang_list_error);
    case ServerSession::Entry::Signed:
    case ServerSession::Entry::Unsigned:
        break;
    }
    return std::nullopt;
}

QString OutcomeTexts::downloadRow(const DownloadQueue& queue, int id) const
{
    // The pointer is read at once, so id must name an entry the queue still holds.
    const DownloadQueue::Entry* entry = queue.entry(id);
    QString state;
    switch (entry->state) {
    case DownloadQueue::State::Waiting:
    case DownloadQueue::State::Fetched: // for its installer, and may still be cancelled
        state = texts.waiting;
        break;
    case DownloadQueue::State::Downloading:
        // Multiplied before dividing, as whole numbers would otherwise give 0: 300 of 1200 bytes
        // is 30000 / 1200, shown as 25%. With no known total the received amount is shown instead.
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
        // Only the text is used; a row has no place for the notice's kind.
        state = packageOutcome(entry->outcome).text;
        break;
    case DownloadQueue::State::Cancelled:
        state = texts.cancelled;
        break;
    }
    return entry->package.record.name + QStringLiteral(": ") + state;
}
