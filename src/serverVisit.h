// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/serverSession.h"
#include "showNotice.h"

#include <QString>

#include <functional>

class Catalog;
class DownloadQueue;
class OutcomeTexts;
class View;

/// The chosen server entered: the cache emptied for another server, the
/// session's verdict with its notice where it refuses the server, and the
/// packages a run before left queued for it resumed; Refresh enters it
/// again as a return visit; a row of another server's (a favourite, an
/// installed package) opened on its own server.
class ServerVisit {
public:
    /// How the visit gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;

    /// Enters servers by session, its files fetched by fetcher, for the
    /// window that shows view.
    ServerVisit(ServerSession& session, Catalog& catalog, DownloadQueue& queue,
                const OutcomeTexts& outcomes, ServerSession::FileFetcher fetcher, Notify notify,
                const View& view);

    /// Enters the server at url (ending with "/"); then is told once it is entered.
    void enter(const QString& url, const std::function<void()>& then);
    /// Enters the chosen server again: a signed server's files are kept and
    /// what its new root proves comes back, an unsigned server's are
    /// fetched again; then is told whether it was entered.
    void enterAgain(const std::function<void(bool)>& then);
    /// Runs open on the server at url: at once when it is the chosen one,
    /// else once it is entered, unless the view moved on meanwhile.
    void openOn(const QString& url, const std::function<void()>& open);

private:
    /// Whether the server is entered as judged: false, with its notice, when not.
    bool entered(ServerSession::Entry entry) const;
    /// Empties the cache under the clearing notice.
    void clearCache();

    ServerSession& session;
    Catalog& catalog;
    DownloadQueue& queue;
    const OutcomeTexts& outcomes;
    ServerSession::FileFetcher fetcher;
    Notify notify;
    const View& view;
};
