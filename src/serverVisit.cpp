// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverVisit.h"

#include "engine/catalog.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "outcomeTexts.h"
#include "view.h"

// Switches the program to another server or enters the current one again: the session judges the
// server, and what the caller wants done next waits in a callback until the verdict is in. Both
// ways in pass through entered(), which turns a refusal into a notice. The session, catalog,
// queue, texts and view are held by reference and must outlive this object.
ServerVisit::ServerVisit(ServerSession& serverSession, Catalog& files, DownloadQueue& downloads,
                         const OutcomeTexts& outcomeTexts, ServerSession::FileFetcher inFront,
                         Notify notice, const View& shown)
    : session(serverSession), catalog(files), queue(downloads), outcomes(outcomeTexts),
      fetcher(std::move(inFront)), notify(std::move(notice)), view(shown)
{
}

void ServerVisit::enter(const QString& url, const std::function<void()>& then)
{
    // Entering the same server again keeps the cached catalog.
    if (server != url) {
        clearCache();
        server = url;
    }
    session.enter(fetcher, [this, then](ServerSession::Entry entry) {
        if (!entered(entry))
            return;
        then();
        // The server's packages a run before left queued go on now.
        queue.resume(server);
    });
}

void ServerVisit::enterAgain(const std::function<void(bool)>& then)
{
    clearCache();
    session.judgeAgain();
    session.enter(fetcher, [this, then](ServerSession::Entry entry) { then(entered(entry)); });
}

void ServerVisit::openOn(const QString& url, const std::function<void()>& open)
{
    // The lambda holds a copy of the view as it is now, while the member refers to the live one,
    // so comparing them later shows whether the user has moved on.
    const auto step = [this, from = view, open] {
        if (view == from)
            open();
    };
    if (url == server)
        step();
    else
        enter(url, step);
}

bool ServerVisit::entered(ServerSession::Entry entry) const
{
    // A refused server is not entered: the server list stays.
    const std::optional<OutcomeTexts::Text> failure = outcomes.entryFailure(entry);
    if (failure)
        notify(failure->text, failure->kind);
    return !failure;
}

void ServerVisit::clearCache()
{
    notify(lang_clearing, Notice::Working);
    catalog.clear();
}
