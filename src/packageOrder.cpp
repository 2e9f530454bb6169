// SPDX-License-Identifier: GPL-2.0-or-later
#include "packageOrder.h"

#include "engine/catalog.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "format/listing.h"
#include "format/packageInfo.h"
#include "format/serverLayout.h"
#include "outcomeTexts.h"
#include "screenTexts.h"

// Makes queue entries from package pages, one at a time or for a whole list. queued() checks the
// server and the file name, then fills in the sources and the record. queueAll() walks its list
// through queueNext(), which fetches one page, queues its package and calls itself from the
// fetch's callback with the rest. The session, catalog, queue, texts and language are held by
// reference and must outlive the order, and the order must outlive a running fetch.
PackageOrder::PackageOrder(ServerSession& serverSession, Catalog& packages,
                           DownloadQueue& downloads, const ScreenTexts& screenTexts,
                           const OutcomeTexts& outcomeTexts, const QString& interfaceLanguage,
                           Notify notice)
    : session(serverSession), catalog(packages), queue(downloads), texts(screenTexts),
      outcomes(outcomeTexts), language(interfaceLanguage), notify(std::move(notice))
{
}

std::optional<QueuedPackage> PackageOrder::queued(const QString& folder, const QString& name,
                                                  const PackageInfo& page) const
{
    const QString file = page.packageFile();
    if (!session.mayInstall()) {
        notify(texts.unsignedServer, Notice::Failed);
        return std::nullopt;
    }
    // The name comes from the page and is appended to the package's directory below, so a refused
    // name or an absolute path ends here.
    if (isRefusedName(file) || file.startsWith(QLatin1Char('/'))) {
        notify(lang_pack_error, Notice::Failed);
        return std::nullopt;
    }
    QueuedPackage queued;
    PackageFacts& facts = queued.facts;
    facts.cacheRoot = session.cacheRoot();
    facts.package = ServerLayout::packageDir(folder, name) + file;
    facts.sha256 = page.packageHash();
    facts.bytes = page.packageBytes();
    // Comes after the package path is set, so that locate() is given facts already filled in.
    session.locate(facts);
    // A version or hash the page lacks becomes an empty string, and the date stays null at this
    // point.
    queued.record = InstalledPackage{server,
                                     folder,
                                     name,
                                     page.versionValue().value_or(QString()),
                                     page.packageHash().value_or(QString()),
                                     QDateTime(),
                                     catalog.packageSumHash(folder, name)};
    return queued;
}

void PackageOrder::queueAll(const QList<IndexedPackage>& packages,
                            const ServerSession::FileFetcher& fetcher)
{
    queueNext(packages, false, fetcher);
}

void PackageOrder::queueNext(QList<IndexedPackage> packages, bool queuedAny,
                             const ServerSession::FileFetcher& fetcher)
{
    if (packages.isEmpty()) {
        // Says nothing when no package was queued; each one that failed has already given its own
        // notice.
        if (queuedAny)
            notify(texts.queued, Notice::Brief);
        return;
    }
    const IndexedPackage indexed = packages.takeFirst();
    const QString packageDir = ServerLayout::packageDir(indexed.folder, indexed.name);
    // The rest of the list travels by value in the callback. With A, B and C where B fails, the
    // calls carry [A, B, C] false, [B, C] true, [C] true and [] true, and the last gives the
    // Queued notice.
    catalog.fetchInfo(
        packageDir, fetcher,
        [this, packages, queuedAny, fetcher, indexed, packageDir](FetchOutcome fetched) {
            const PackageInfo page = catalog.info(packageDir, language);
            if (fetched != FetchOutcome::Complete) {
                const OutcomeTexts::Text notice = outcomes.fetchFailure(fetched, lang_info_error);
                notify(notice.text, notice.kind);
            } else if (page.packageFile().isEmpty()) {
                // Caught before queued(), which would otherwise judge an empty file name.
                notify(lang_pack_error, Notice::Failed);
            } else if (const std::optional<QueuedPackage> entry =
                           queued(indexed.folder, indexed.name, page)) {
                queue.append(*entry);
                queueNext(packages, true, fetcher);
                return;
            }
            // Reached after any failure, a refusal by queued() included: the package is skipped
            // and queuedAny keeps its value.
            queueNext(packages, queuedAny, fetcher);
        });
}
