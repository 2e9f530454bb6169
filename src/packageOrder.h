// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/downloadQueue.h"
#include "engine/serverSession.h"
#include "format/serverIndex.h"
#include "showNotice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Catalog;
class OutcomeTexts;
class PackageInfo;
struct ScreenTexts;

/// A package of the chosen server made an entry of the download queue from
/// its page: its sources fixed by the session and the record it leaves once
/// installed, or refused with its notice. Update all queues a list of
/// packages so, in turn, each page fetched first.
class PackageOrder {
public:
    /// How the order gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;

    /// Orders into queue what session and catalog locate; language is read
    /// at each page, as it stands then.
    PackageOrder(ServerSession& session, Catalog& catalog, DownloadQueue& queue,
                 const ScreenTexts& texts, const OutcomeTexts& outcomes, const QString& language,
                 Notify notify);

    /// The package entry name of folder, with page, as queued; none, with
    /// its notice, when it is not to be fetched (the server may not install,
    /// or the page names no file of the package's own).
    std::optional<QueuedPackage> queued(const QString& folder, const QString& name,
                                        const PackageInfo& page) const;
    /// Queues packages in turn without showing their pages, each fetched by
    /// fetcher, with a notice for one that cannot be; the Queued notice
    /// once done, when any was.
    void queueAll(const QList<IndexedPackage>& packages, const ServerSession::FileFetcher& fetcher);

private:
    /// Queues the first of packages, then the rest; queuedAny: one was before.
    void queueNext(QList<IndexedPackage> packages, bool queuedAny,
                   const ServerSession::FileFetcher& fetcher);

    ServerSession& session;
    Catalog& catalog;
    DownloadQueue& queue;
    const ScreenTexts& texts;
    const OutcomeTexts& outcomes;
    const QString& language;
    Notify notify;
};
