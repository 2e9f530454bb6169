// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: the information page, download and installation, and the about page.
#include "mainWidget.h"

#include "download.h"
#include "engine/command.h"
#include "engine/dataCounter.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageInfoPage.h"
#include "engine/packageJob.h"
#include "engine/richText.h"
#include "engine/textHelpers.h"
#include "format/listing.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"
#include "iWidget.h"
#include "serverSession.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtDebug>

bool mainWidget::installPackage(const QString& name)
{
    if (hasDotDotComponent(name))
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
    const QString file = page->packageFile();
    if (!session->mayInstall()) {
        showNotyfi(lang_unsigned, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    if (hasDotDotComponent(file) || file.startsWith(QLatin1Char('/'))) {
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    const QString package = packageDir + file;
    PackageFacts facts;
    facts.cacheRoot = cache;
    facts.package = package;
    facts.sha256 = page->packageHash();
    facts.bytes = page->packageBytes();
    facts.previousPackage = lastPackage;
    PackageJob job(programSettings, facts,
                   [this](const QString& relative, const FetchRequest& request) {
                       FetchOptions options;
                       static_cast<FetchRequest&>(options) = request;
                       return fetch(relative, options);
                   });
    // Stays while the installer runs: its outcome takes its place.
    job.setInstalling(
        [this] { showNotyfi(lang_start_install, QStringLiteral("res/img/warning.png"), 0); });
    const PackageOutcome outcome = job.run();
    if (outcome.step != PackageOutcome::NoSpace)
        lastPackage = package;
    if (outcome.step == PackageOutcome::Installed)
        recordInstalled(name, *page);
    showPackageOutcome(outcome);
    return outcome.step == PackageOutcome::Installed;
}

void mainWidget::recordInstalled(const QString& name, const PackageInfo& page)
{
    const InstalledPackage package{server,
                                   curDir,
                                   name,
                                   page.versionValue().value_or(QString()),
                                   page.packageHash().value_or(QString()),
                                   QDateTime::currentDateTimeUtc(),
                                   packageSumHash(curDir, name)};
    if (!installedPackages->record(package))
        qWarning("%s: %s", qUtf8Printable(ProgramLayout::installedState(prog_dir)),
                 qUtf8Printable(installedPackages->errorString()));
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
