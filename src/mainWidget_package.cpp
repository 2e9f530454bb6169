// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: the information page, download and installation, and the about page.
#include "mainWidget.h"

#include "download.h"
#include "engine/command.h"
#include "engine/dataCounter.h"
#include "engine/downloadQueue.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageInfoPage.h"
#include "engine/packageJob.h"
#include "engine/richText.h"
#include "engine/textHelpers.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "frontWait.h"
#include "iWidget.h"
#include "serverSession.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtDebug>

bool mainWidget::installPackage(const QString& name)
{
    if (isRefusedName(name))
        return false;
    const QString& cache = session->cacheRoot();
    showNotyfi(lang_info_get, QStringLiteral("res/img/open_with.png"), 0);
    QDir(cache + curDir).mkdir(name);
    // Fixed here: nothing done while a download runs may change them.
    const QString packageDir = ServerLayout::packageDir(curDir, name);
    const QString infoFile = ServerLayout::infoFile(packageDir);
    FetchOutcome infoFetched = FetchOutcome::Complete;
    if (!fExist(cache + infoFile)) {
        FetchOptions options;
        options.cap = FetchCap::info;
        infoFetched = fetch(infoFile, options);
    }
    showNotyfi(lang_sucess, QStringLiteral("res/img/warning.png"), 0);
    if (infoFetched != FetchOutcome::Complete) {
        showFetchFailure(infoFetched, lang_info_error);
        return false;
    }
    const std::optional<PackageInfo> page = info(infoFile);
    if (!page)
        return false;
    QueuedPackage queued;
    if (!queuedPackage(name, *page, queued))
        return false;
    // One download at a time: behind one that runs, the package waits its turn.
    if (queue->isActive()) {
        queue->append(queued);
        showNotyfi(lang_queued, QStringLiteral("res/img/warning.png"), 1000);
        return false;
    }
    return waitInFront(queue->append(queued));
}

bool mainWidget::queuedPackage(const QString& name, const PackageInfo& page, QueuedPackage& queued)
{
    const QString file = page.packageFile();
    if (!session->mayInstall()) {
        showNotyfi(lang_unsigned, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    if (isRefusedName(file) || file.startsWith(QLatin1Char('/'))) {
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    PackageFacts& facts = queued.facts;
    facts.cacheRoot = session->cacheRoot();
    facts.package = ServerLayout::packageDir(curDir, name) + file;
    facts.sha256 = page.packageHash();
    facts.bytes = page.packageBytes();
    session->locate(facts);
    queued.record = installRecord(name, page);
    return true;
}

bool mainWidget::waitInFront(int id)
{
    frontEntry = id;
    FrontWait front(this, softKey, lang_hide_download);
    connect(&front, &FrontWait::cancelled, queue, [this, id] { queue->cancel(id); });
    connect(queue, &DownloadQueue::ended, &front, [&front, id](int ended) {
        if (ended == id)
            front.finish();
    });
    connect(queue, &DownloadQueue::changed, &front, [this, &front, id](int changed) {
        const DownloadQueue::Entry* entry = queue->entry(changed);
        if (changed != id || !entry)
            return;
        if (entry->state == DownloadQueue::State::Downloading)
            front.showProgress(entry->received, entry->total);
        else if (entry->state == DownloadQueue::State::Fetched)
            front.endProgress();
    });
    // Stays while the installer runs: its outcome takes its place. Shown
    // from the event loop, not from within the queue's own step.
    connect(
        queue, &DownloadQueue::changed, &front,
        [this, id](int changed) {
            const DownloadQueue::Entry* entry = queue->entry(changed);
            if (changed == id && entry && entry->state == DownloadQueue::State::Installing)
                showNotyfi(lang_start_install, QStringLiteral("res/img/warning.png"), 0);
        },
        Qt::QueuedConnection);
    if (const DownloadQueue::Entry* entry = queue->entry(id))
        front.showProgress(entry->received, entry->total);
    const bool ended = front.wait();
    frontEntry = 0;
    const DownloadQueue::Entry* entry = queue->entry(id);
    if (!ended || !entry) {
        // Hidden: the user is back on the folder while it goes on.
        slot_infoArea();
        return false;
    }
    const PackageOutcome outcome = entry->outcome;
    queue->remove(id);
    showPackageOutcome(outcome);
    return outcome.step == PackageOutcome::Installed;
}

InstalledPackage mainWidget::installRecord(const QString& name, const PackageInfo& page) const
{
    return InstalledPackage{server,
                            curDir,
                            name,
                            page.versionValue().value_or(QString()),
                            page.packageHash().value_or(QString()),
                            QDateTime(),
                            packageSumHash(curDir, name)};
}

std::optional<PackageInfo> mainWidget::info(QString infoPath)
{
    qDebug("0");
    const PackageInfo package = readPackageInfo(session->cacheRoot() + infoPath, language);
    qDebug("3");
    std::optional<QString> installedVersion;
    if (const auto record = installedPackages->find(server, directoryPart(infoPath)))
        installedVersion = record->version;
    infoWidget->pageLabel->setFont(iWidget::pageFont(13));
    // packagePage() tames each value; this pass holds the page's own limits
    // (length, table cells) across all of them.
    const QString note = session->isSigned() ? session->signedNote() : session->unsignedNote();
    infoWidget->pageLabel->setText(tameRichText(packagePage(package, installedVersion, note)));
    infoWidget->pageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shownPage = directoryPart(infoPath);
    const bool confirmed = infoWidget->Show(package.screenshotCount(), infoPath);
    shownPage.clear();
    if (confirmed) {
        qDebug("4");
        // Ok on a package that names no file: nothing to fetch.
        if (package.packageFile().isEmpty()) {
            showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
            return std::nullopt;
        }
        showNotyfi(lang_download, QStringLiteral("res/img/open_with.png"), 0);
        return package;
    }
    showNotyfi(lang_down_cancel, QStringLiteral("res/img/warning.png"), 1000);
    return std::nullopt;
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
        QStringLiteral("<p>%1: %2 / %3</p>")
            .arg(lang_data_used.toHtmlEscaped(), DataCounter::sizeText(counter.run()),
                 DataCounter::sizeText(counter.total()));
    infoWidget->pageLabel->setFont(iWidget::pageFont(17));
    infoWidget->pageLabel->setText(UTF(paragraph.constData()) + used);
    infoWidget->pageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    infoWidget->Show();
}
