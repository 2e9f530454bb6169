// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"

#include "engine/globals.h"
#include "frontWait.h"

bool continuesKeptPart(const QString& local, const FetchOptions& options)
{
    return continuesKeptPart(programSettings, local, options);
}

FetchOutcome fetchFile(const QString& local, const QString& url, const FetchOptions& options)
{
    return Download(local, url, options).run();
}

Download::Download(const QString& local, const QString& url, const FetchOptions& with)
    : options(with), fetcher(programSettings, local, url, with)
{
}

FetchOutcome Download::run()
{
    FrontWait front(options.screen, options.softKey, options.cancelText);
    connect(&fetcher, &Fetcher::progress, &front, &FrontWait::showProgress);
    connect(&fetcher, &Fetcher::finished, &front, &FrontWait::finish);
    connect(&front, &FrontWait::cancelled, &fetcher, &Fetcher::cancel);
    fetcher.start();
    front.showProgress(fetcher.received(), options.total);
    // A cancelled download takes its command's end, which is waited for
    // while the screen answers. When the application quits, the download
    // ends with the fetcher, killed, as if cancelled.
    front.wait();
    return fetcher.isDone() ? fetcher.outcome() : FetchOutcome::Cancelled;
}
