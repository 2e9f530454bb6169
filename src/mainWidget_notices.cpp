// SPDX-License-Identifier: GPL-2.0-or-later
// Status notices in area 1 of the info area.
#include "mainWidget.h"

#include "ZAppInfoArea.h"
#include "download.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "showNotice.h"

void mainWidget::showNotyfi(QString text, QString icon, int ms)
{
    showNotice(*infoArea, *noticeTimer, text, icon, ms);
}

void mainWidget::showFetchFailure(FetchOutcome outcome, const QString& errorText)
{
    // What the user cancelled is no failure: the page's own Cancel notice.
    if (outcome == FetchOutcome::Cancelled) {
        showNotyfi(lang_down_cancel, QStringLiteral("res/img/warning.png"), 1000);
        return;
    }
    const QString text = outcome == FetchOutcome::Stalled    ? lang_stalled
                         : outcome == FetchOutcome::Rejected ? lang_bad_signature
                                                             : errorText;
    showNotyfi(text, QStringLiteral("res/img/error.png"), 2000);
}

void mainWidget::showPackageOutcome(const PackageOutcome& outcome)
{
    switch (outcome.step) {
    case PackageOutcome::NoSpace:
        showNotyfi(lang_no_space, QStringLiteral("res/img/error.png"), 2000);
        break;
    case PackageOutcome::FetchFailed:
        showFetchFailure(outcome.fetched, lang_pack_error);
        break;
    case PackageOutcome::InstallFailed:
        showNotyfi(lang_install_failed, QStringLiteral("res/img/error.png"), 2000);
        break;
    case PackageOutcome::Installed:
        showNotyfi(lang_installed, QStringLiteral("res/img/warning.png"), 2000);
        break;
    }
}

void mainWidget::slot_infoArea()
{
    infoArea->removeArea(1);
    infoArea->appendText(1, pathText, QStringLiteral("path"));
}
