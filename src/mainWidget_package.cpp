// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: the information page, download and installation, and the about page.
#include "mainWidget.h"

#include "download.h"
#include "engine/command.h"
#include "engine/globals.h"
#include "engine/installedPackages.h"
#include "engine/packageInfoPage.h"
#include "engine/richText.h"
#include "engine/textHelpers.h"
#include "format/fileHash.h"
#include "format/listing.h"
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
    const QString cache = ServerLayout::cacheRoot(prog_dir);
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
    const QString file = info(infoFile);
    if (file.isEmpty())
        return false;
    if (!ServerSession::instance().mayInstall()) {
        showNotyfi(lang_unsigned, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    if (hasDotDotComponent(file) || file.startsWith(QLatin1Char('/'))) {
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    const QString package = packageDir + file;
    QDir().mkpath(directoryPart(cache + package));
    // Fetched on every install: a copy left by an earlier one must not stand
    // in for a download that fails now.
    QFile::remove(cache + package);
    dropOtherPackage(package);
    FetchOptions options;
    // The server's own size never lifts the cap: MaxPackageMiB bounds it too.
    options.cap = qMin(packageBytes.value_or(maxPackageBytes), maxPackageBytes);
    options.total = packageBytes.value_or(-1);
    // Only a hash can tell a continued download from a spliced one.
    options.resumable = packageHash.has_value();
    const bool continued = continuesKeptPart(cache + package, options);
    // A file that is not the one the server's maintainer hashed never reaches the installer.
    const auto fetchAccepted = [&](FetchOutcome& outcome) {
        outcome = fetch(package, options);
        if (outcome != FetchOutcome::Complete)
            return false;
        if (!packageHash || hashMatches(cache + package, *packageHash))
            return true;
        QFile::remove(cache + package);
        return false;
    };
    FetchOutcome fetched = FetchOutcome::Failed;
    bool accepted = fetchAccepted(fetched);
    // A continued file that does not match is fetched once more, from the start.
    if (!accepted && continued &&
        (fetched == FetchOutcome::Complete || fetched == FetchOutcome::Rejected))
        accepted = fetchAccepted(fetched);
    if (!accepted) {
        showFetchFailure(fetched, lang_pack_error);
        return false;
    }
    // Stays while the installer runs: its outcome takes its place.
    showNotyfi(lang_start_install, QStringLiteral("res/img/warning.png"), 0);
    if (!runCommand(installerLine, {cache + package})) {
        showNotyfi(lang_install_failed, QStringLiteral("res/img/error.png"), 2000);
        return false;
    }
    recordInstalled(name);
    showNotyfi(lang_installed, QStringLiteral("res/img/warning.png"), 2000);
    return true;
}

void mainWidget::recordInstalled(const QString& name)
{
    const InstalledPackage package{server,
                                   curDir,
                                   name,
                                   packageVersion,
                                   packageHash.value_or(QString()),
                                   QDateTime::currentDateTimeUtc(),
                                   packageSumHash(curDir, name)};
    if (!installedPackages->record(package))
        qWarning("%s: %s", qUtf8Printable(InstalledPackages::stateFile(prog_dir)),
                 qUtf8Printable(installedPackages->errorString()));
}

void mainWidget::dropOtherPackage(const QString& package)
{
    // A phone has a few MB free: the cache keeps the package of the last install alone.
    if (!lastPackage.isEmpty() && lastPackage != package) {
        const QString cache = ServerLayout::cacheRoot(prog_dir);
        QFile::remove(cache + lastPackage);
        QFile::remove(cache + lastPackage + QStringLiteral(".part"));
    }
    lastPackage = package;
}

QString mainWidget::info(QString infoPath)
{
    qDebug("0");
    const PackageInfo package =
        readPackageInfo(ServerLayout::cacheRoot(prog_dir) + infoPath, language);
    packageHash = package.packageHash();
    packageBytes = package.packageBytes();
    packageVersion = package.versionValue().value_or(QString());
    qDebug("3");
    std::optional<QString> installedVersion;
    if (const auto record = installedPackages->find(server, directoryPart(infoPath)))
        installedVersion = record->version;
    infoWidget->pageLabel->setFont(iWidget::pageFont(13));
    // packagePage() tames each value; this pass holds the page's own limits
    // (length, table cells) across all of them.
    const ServerSession& session = ServerSession::instance();
    const QString note = session.isSigned() ? session.signedNote() : session.unsignedNote();
    infoWidget->pageLabel->setText(tameRichText(packagePage(package, installedVersion, note)));
    infoWidget->pageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (infoWidget->Show(package.screenshotCount(), infoPath)) {
        qDebug("4");
        // Ok on a package that names no file: nothing to fetch.
        if (package.packageFile().isEmpty()) {
            showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
            return QString();
        }
        showNotyfi(lang_download, QStringLiteral("res/img/open_with.png"), 0);
        return package.packageFile();
    }
    showNotyfi(lang_down_cancel, QStringLiteral("res/img/warning.png"), 1000);
    return QString();
}

void mainWidget::slot_about()
{
    QByteArray paragraph = "<p>With this application you can download and install applications "
                           "from http, ftp servers, previewing information about them</p>";
    if (language == QLatin1String("ru"))
        paragraph = "<p>Благодаря данному приложению вы сможете скачивать и устанавливать "
                    "приложения с http, ftp серверов, предварительно просмотрев информацию о "
                    "них</p>";
    infoWidget->pageLabel->setFont(iWidget::pageFont(17));
    infoWidget->pageLabel->setText(UTF(paragraph.constData()));
    infoWidget->pageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    infoWidget->Show();
}
