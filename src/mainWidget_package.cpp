// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: a page opened, its package queued and waited on.
#include "mainWidget.h"

#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageJob.h"
#include "engine/textHelpers.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "frontInstall.h"
#include "iWidget.h"
#include "packagePrompt.h"

#include <utility>

void mainWidget::openPackage(const View& page)
{
    if (isRefusedName(page.package()))
        return;
    notify(lang_info_get, Notice::Working);
    catalog->fetchInfo(ServerLayout::packageDir(page.folder(), page.package()), inFront(),
                       [this, page](FetchOutcome fetched) { showPage(page, fetched); });
}

void mainWidget::showPage(const View& page, FetchOutcome fetched)
{
    notify(lang_sucess, Notice::Passing);
    if (fetched != FetchOutcome::Complete) {
        showFetchFailure(fetched, lang_info_error);
        return;
    }
    const QString& folder = page.folder();
    const QString& name = page.package();
    setView(page);
    const std::optional<PackageInfo> confirmed =
        info(ServerLayout::infoFile(ServerLayout::packageDir(folder, name)));
    setView(page.back());
    // What changed under the page is shown now that it closed.
    if (std::exchange(listStale, false) && !relistInstalled(server, folder, name, 0))
        showUpdatesAgain();
    if (infoWidget->removeAsked()) {
        if (const auto record =
                installedPackages->find(server, ServerLayout::packageDir(folder, name)))
            removePackage(*record);
        return;
    }
    QueuedPackage queued;
    if (!confirmed || !queuedPackage(folder, name, *confirmed, queued))
        return;
    // One download at a time: behind one that runs, the package waits its turn.
    if (queue->isActive()) {
        queue->append(queued);
        notify(texts.queued, Notice::Brief);
        return;
    }
    frontInstall->wait(queue->append(queued), [this, folder, name](bool installed) {
        // Its row is looked up now: the list may have been rebuilt meanwhile.
        if (installed)
            markInstalled(folder, name);
    });
}

bool mainWidget::queuedPackage(const QString& folder, const QString& name, const PackageInfo& page,
                               QueuedPackage& queued)
{
    const QString file = page.packageFile();
    if (!session->mayInstall()) {
        notify(texts.unsignedServer, Notice::Failed);
        return false;
    }
    if (isRefusedName(file) || file.startsWith(QLatin1Char('/'))) {
        notify(lang_pack_error, Notice::Failed);
        return false;
    }
    PackageFacts& facts = queued.facts;
    facts.cacheRoot = session->cacheRoot();
    facts.package = ServerLayout::packageDir(folder, name) + file;
    facts.sha256 = page.packageHash();
    facts.bytes = page.packageBytes();
    session->locate(facts);
    queued.record = InstalledPackage{server,
                                     folder,
                                     name,
                                     page.versionValue().value_or(QString()),
                                     page.packageHash().value_or(QString()),
                                     QDateTime(),
                                     catalog->packageSumHash(folder, name)};
    return true;
}

std::optional<PackageInfo> mainWidget::info(QString infoPath)
{
    return prompt->ask(infoPath, favourites->contains(shownFavourite()));
}
