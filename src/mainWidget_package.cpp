// SPDX-License-Identifier: GPL-2.0-or-later
// Packages: the information page, download and installation, and the about page.
#include "mainWidget.h"

#include "command.h"
#include "fileHash.h"
#include "iWidget.h"
#include "listing.h"
#include "main.h"
#include "packageInfoPage.h"
#include "richText.h"
#include "serverLayout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtDebug>

void mainWidget::installPackage(const QString& name)
{
    if (hasDotDotComponent(name))
        return;
    const QString cache = ServerLayout::cacheRoot(prog_dir);
    showNotyfi(lang_info_get, QStringLiteral("res/img/open_with.png"), 0);
    QDir(cache + curDir).mkdir(name);
    const QString packageDir = ServerLayout::packageDir(curDir, name);
    const QString infoFile = ServerLayout::infoFile(packageDir);
    if (!fExist(cache + infoFile))
        fetchFile(cache + infoFile, ServerLayout::fileUrl(server, infoFile));
    showNotyfi(lang_sucess, QStringLiteral("res/img/warning.png"), 0);
    if (!fExist(cache + infoFile)) {
        showNotyfi(lang_info_error, QStringLiteral("res/img/error.png"), 2000);
        return;
    }
    const QString file = info(infoFile);
    if (file.isEmpty())
        return;
    if (hasDotDotComponent(file)) {
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return;
    }
    const QString package = packageDir + file;
    // Fetched on every install: a copy left by an earlier one must not stand
    // in for a download that fails now.
    QFile::remove(cache + package);
    fetchFile(cache + package, ServerLayout::fileUrl(server, package));
    if (!fExist(cache + package)) {
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return;
    }
    // A file that is not the one the server's maintainer hashed never reaches the installer.
    if (packageHash && !hashMatches(cache + package, *packageHash)) {
        QFile::remove(cache + package);
        showNotyfi(lang_pack_error, QStringLiteral("res/img/error.png"), 2000);
        return;
    }
    showNotyfi(lang_start_install, QStringLiteral("res/img/warning.png"), 2000);
    runCommand(installerLine, {cache + package});
}

QString mainWidget::info(QString infoPath)
{
    qDebug("0");
    const PackageInfo package =
        readPackageInfo(ServerLayout::cacheRoot(prog_dir) + infoPath, language);
    packageHash = package.packageHash();
    qDebug("3");
    infoWidget->pageLabel->setFont(iWidget::pageFont(13));
    // packagePage() tames each value; this pass holds the page's own limits
    // (length, table cells) across all of them.
    infoWidget->pageLabel->setText(tameRichText(packagePage(package)));
    infoWidget->pageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (infoWidget->Show(package.screenshotCount(), infoPath)) {
        qDebug("4");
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
