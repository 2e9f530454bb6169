// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"

#include "engine/globals.h"
#include "frontWait.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

bool continuesKeptPart(const QString& local, const FetchOptions& options)
{
    return continuesKeptPart(programSettings, local, options);
}

void fetchFile(const QString& local, const QString& url, const FetchOptions& options,
               std::function<void(FetchOutcome)> done)
{
    (new Download(local, url, options, std::move(done)))->start();
}

Download::Download(const QString& local, const QString& url, const FetchOptions& with,
                   std::function<void(FetchOutcome)> done)
    : QObject(with.screen), options(with), fetcher(programSettings, local, url, with),
      whenDone(std::move(done))
{
    // A screen that closes takes its download along: nothing is told of it.
    // Quitting ends the download with the fetcher, killed, as if cancelled.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &QObject::deleteLater);
}

Download::~Download() = default;

void Download::start()
{
    front = std::make_unique<FrontWait>(options.screen, options.softKey, options.cancelText);
    connect(&fetcher, &Fetcher::progress, front.get(), &FrontWait::showProgress);
    connect(&fetcher, &Fetcher::finished, this, &Download::finished);
    connect(front.get(), &FrontWait::cancelled, &fetcher, &Fetcher::cancel);
    fetcher.start();
    front->showProgress(fetcher.received(), options.total);
}

void Download::finished(FetchOutcome outcome)
{
    // The wait in front is over before what follows starts its own.
    front.reset();
    deleteLater();
    // A cancelled download takes its command's end, which came from the
    // event loop while the screen answered.
    if (whenDone)
        std::exchange(whenDone, nullptr)(outcome);
}
