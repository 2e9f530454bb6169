// SPDX-License-Identifier: GPL-2.0-or-later
#include "aboutPage.h"

#include "engine/dataCounter.h"
#include "engine/globals.h"
#include "engine/textHelpers.h"
#include "iWidget.h"
#include "screenTexts.h"

#include <QLabel>

// Builds the page as one HTML string, a fixed paragraph followed by the data line, and fills the
// screen's shared pageLabel before calling Show.
void showAboutPage(iWidget& screen, const ScreenTexts& texts, const QString& language)
{
    QByteArray paragraph = "<p>With this application you can download and install applications "
                           "from http, ftp servers, previewing information about them</p>";
    // Only the exact code "ru" matches; any other value, "ru_RU" or an empty string included,
    // keeps the English paragraph.
    if (language == QLatin1String("ru"))
        paragraph = "<p>Благодаря данному приложению вы сможете скачивать и устанавливать "
                    "приложения с http, ftp серверов, предварительно просмотрев информацию о "
                    "них</p>";
    // This run's downloads, then all runs'.
    const DataCounter& counter = DataCounter::instance();
    // Each text is escaped because the label gets markup: a bare "<" or "&" would be read as HTML.
    // One arg call with all five fills the places in a single pass, so a "%2" inside a text stays
    // as it is.
    const QString used =
        QStringLiteral("<p style=\"font-size: 10px\">%1: %2 %3, %4 %5</p>")
            .arg(texts.dataUsed.toHtmlEscaped(), texts.thisRun.toHtmlEscaped(),
                 sizeText(counter.run(), texts.units).toHtmlEscaped(), texts.inAll.toHtmlEscaped(),
                 sizeText(counter.total(), texts.units).toHtmlEscaped());
    screen.pageLabel->setFont(iWidget::pageFont(17));
    screen.pageLabel->setText(UTF(paragraph.constData()) + used);
    screen.pageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    screen.Show();
}
