// SPDX-License-Identifier: GPL-2.0-or-later
// Status notices in area 1 of the info area.
#include "mainWidget.h"

#include "backgroundNotices.h"
#include "engine/globals.h"
#include "engine/packageJob.h"
#include "engine/programEngine.h"
#include "hiddenDownload.h"
#include "installMarks.h"
#include "showNotice.h"
#include "titleBar.h"

void mainWidget::showNotyfi(QString text, QString icon, int ms)
{
    // The events run to paint it rebuild no list and mark no row.
    held.painting([&] { titleBar->showNotice(text, icon, ms); });
}

void mainWidget::showTitle(const QString& title)
{
    titleBar->setPath(title);
    slot_infoArea();
}

void mainWidget::notify(const QString& text, Notice kind)
{
    showNotyfi(text, noticeIcon(kind), noticeMs(kind));
}

void mainWidget::showFetchFailure(FetchOutcome outcome, const QString& errorText)
{
    const OutcomeTexts::Text notice = outcomes.fetchFailure(outcome, errorText);
    notify(notice.text, notice.kind);
}

void mainWidget::showPackageOutcome(const PackageOutcome& outcome)
{
    const OutcomeTexts::Text notice = outcomes.packageOutcome(outcome);
    notify(notice.text, notice.kind);
}

void mainWidget::noteHiddenDownload()
{
    hiddenDownload->note(*listBox, [this](const QString& folder, const QString& name) {
        return marks->listedRow(folder, name);
    });
}

void mainWidget::slot_infoArea()
{
    // A signed server's folders carry the signed mark before their path.
    titleBar->showPath(view.list().kind() == View::Kind::Folder && engine->session().isSigned(),
                       hiddenDownload->text());
    background->pathShown();
}
