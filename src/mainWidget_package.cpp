// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: the information page, download and installation, and the about page.
#include "mainWidget.h"

#include "download.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageInfoPage.h"
#include "engine/packageJob.h"
#include "engine/packageRemoval.h"
#include "engine/textHelpers.h"
#include "format/listing.h"
#include "format/richText.h"
#include "format/serverLayout.h"
#include "frontWait.h"
#include "iWidget.h"

#include <QLabel>
#include <QtDebug>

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
    waitInFront(queue->append(queued), [this, folder, name](bool installed) {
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

void mainWidget::waitInFront(int id, const std::function<void(bool)>& then)
{
    frontEntry = id;
    installNoticed = false;
    front = std::make_unique<FrontWait>(this, softKey, texts.cancelDownload, texts.hideDownload);
    FrontWait* wait = front.get();
    connect(wait, &FrontWait::cancelled, queue, [this, id] { queue->cancel(id); });
    connect(wait, &FrontWait::hidden, this, [this, wait] {
        // Not from within its own event filter: it goes once that is over,
        // and follows the queue no more meanwhile.
        disconnect(queue, nullptr, wait, nullptr);
        front.release()->deleteLater();
        frontEntry = 0;
        // Hidden: the user is back on the folder while it goes on.
        slot_infoArea();
        noteHiddenDownload();
    });
    connect(queue, &DownloadQueue::ended, wait, [this, wait, id, then](int ended) {
        if (ended != id)
            return;
        disconnect(queue, nullptr, wait, nullptr);
        whenFree([this, id, then] { frontEnded(id, then); });
    });
    connect(queue, &DownloadQueue::changed, wait, [this, wait, id](int changed) {
        const DownloadQueue::Entry* entry = queue->entry(changed);
        if (changed != id || !entry)
            return;
        if (entry->state == DownloadQueue::State::Downloading)
            wait->showProgress(entry->received, entry->total);
        else if (entry->state == DownloadQueue::State::Fetched)
            wait->endProgress();
    });
    // Stays while the installer runs: its outcome takes its place. Shown
    // from the event loop, not from within the queue's own step.
    connect(
        queue, &DownloadQueue::changed, wait,
        [this, id](int changed) {
            const DownloadQueue::Entry* entry = queue->entry(changed);
            if (changed == id && entry && entry->state == DownloadQueue::State::Installing &&
                !std::exchange(installNoticed, true))
                notify(lang_start_install, Notice::Passing);
        },
        Qt::QueuedConnection);
    if (const DownloadQueue::Entry* entry = queue->entry(id))
        wait->showProgress(entry->received, entry->total);
}

void mainWidget::frontEnded(int id, const std::function<void(bool)>& then)
{
    // The queue's own signal is still being delivered: the wait goes once that is over.
    front.release()->deleteLater();
    frontEntry = 0;
    const DownloadQueue::Entry* entry = queue->entry(id);
    if (!entry)
        return;
    const PackageOutcome outcome = entry->outcome;
    queue->remove(id);
    // An installer that ended before its notice came from the event loop
    // still had it, before its outcome.
    const bool installerRan =
        outcome.step == PackageOutcome::Installed || outcome.step == PackageOutcome::InstallFailed;
    if (installerRan && !std::exchange(installNoticed, true))
        notify(lang_start_install, Notice::Passing);
    showPackageOutcome(outcome);
    then(outcome.step == PackageOutcome::Installed);
}

std::optional<PackageInfo> mainWidget::info(QString infoPath)
{
    qDebug("0");
    const PackageInfo package = catalog->info(directoryPart(infoPath), language);
    qDebug("3");
    std::optional<QString> installedVersion;
    const auto record = installedPackages->find(server, directoryPart(infoPath));
    if (record)
        installedVersion = record->version;
    infoWidget->setRemovable(record && removal->mayRemove(*record));
    infoWidget->pageLabel->setFont(iWidget::pageFont(13));
    // packagePage() tames each value; this pass holds the page's own limits
    // (length, table cells) across all of them.
    const PageLabels labels{lang_des, texts.changes,   lang_size, lang_ver, texts.installedVersion,
                            lang_lng, lang_install_now};
    infoWidget->pageLabel->setText(
        tameRichText(packagePage(package, labels, installedVersion, signatureNote())));
    infoWidget->pageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoWidget->setFavourite(favourites->contains(shownFavourite()));
    const bool confirmed = infoWidget->Show(package.screenshotCount(), infoPath);
    if (confirmed) {
        qDebug("4");
        // Ok on a package that names no file: nothing to fetch.
        if (package.packageFile().isEmpty()) {
            notify(lang_pack_error, Notice::Failed);
            return std::nullopt;
        }
        notify(lang_download, Notice::Working);
        return package;
    }
    if (!infoWidget->removeAsked())
        notify(lang_down_cancel, Notice::Brief);
    return std::nullopt;
}

QString mainWidget::signatureNote() const
{
    if (session->isSigned()) {
        const QString& repository = session->signedRepository();
        return repository.isEmpty()
                   ? texts.signedServer
                   : texts.signedServer + QStringLiteral(": ") + repository.toHtmlEscaped();
    }
    if (!session->trustsAnyKey())
        return QString();
    // Signed by a key not in keys/: what to do about it, in a few words.
    const QString& keyId = session->signingKeyId();
    return keyId.isEmpty() ? texts.unsignedServer
                           : texts.unsignedServer + QStringLiteral(": ") +
                                 texts.keyToAdd.arg(keyId).toHtmlEscaped();
}

void mainWidget::slot_about()
{
    QByteArray paragraph = "<p>With this application you can download and install applications "
                           "from http, ftp servers, previewing information about them</p>";
    if (language == QLatin1String("ru"))
        paragraph = "<p>Благодаря данному приложению вы сможете скачивать и устанавливать "
                    "приложения с http, ftp серверов, предварительно просмотрев информацию о "
                    "них</p>";
    // This run's downloads, then all runs'.
    const DataCounter& counter = DataCounter::instance();
    const QString used =
        QStringLiteral("<p style=\"font-size: 10px\">%1: %2 %3, %4 %5</p>")
            .arg(texts.dataUsed.toHtmlEscaped(), texts.thisRun.toHtmlEscaped(),
                 sizeText(counter.run(), texts.units).toHtmlEscaped(), texts.inAll.toHtmlEscaped(),
                 sizeText(counter.total(), texts.units).toHtmlEscaped());
    infoWidget->pageLabel->setFont(iWidget::pageFont(17));
    infoWidget->pageLabel->setText(UTF(paragraph.constData()) + used);
    infoWidget->pageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    infoWidget->Show();
}
