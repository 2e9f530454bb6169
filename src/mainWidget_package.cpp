// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: a page opened, its package queued and waited on.
#include "mainWidget.h"

#include "download.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/programEngine.h"
#include "favouriteEntries.h"
#include "format/listing.h"
#include "format/serverLayout.h"
#include "frontInstall.h"
#include "iWidget.h"
#include "installMarks.h"
#include "packageOrder.h"
#include "packagePrompt.h"
#include "removalOnScreen.h"

void mainWidget::openPackage(const View& page)
{
    if (isRefusedName(page.package()))
        return;
    notify(lang_info_get, Notice::Working);
    engine->catalog().fetchInfo(ServerLayout::packageDir(page.folder(), page.package()), inFront(),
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
    marks->pageClosed(folder, name);
    if (infoWidget->removeAsked()) {
        if (const auto record =
                engine->installed().find(server, ServerLayout::packageDir(folder, name)))
            removals->remove(*record);
        return;
    }
    const std::optional<QueuedPackage> queued =
        confirmed ? order->queued(folder, name, *confirmed) : std::nullopt;
    if (!queued)
        return;
    // One download at a time: behind one that runs, the package waits its turn.
    if (engine->queue().isActive()) {
        engine->queue().append(*queued);
        notify(texts.queued, Notice::Brief);
        return;
    }
    frontInstall->wait(engine->queue().append(*queued), [this, folder, name](bool installed) {
        // Its row is looked up now: the list may have been rebuilt meanwhile.
        if (installed)
            marks->installed(folder, name);
    });
}

std::optional<PackageInfo> mainWidget::info(QString infoPath)
{
    return prompt->ask(infoPath, favouriteEntries->isShownKept());
}
