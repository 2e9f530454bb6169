// SPDX-License-Identifier: GPL-2.0-or-later
#include "download.h"

#include "ZApplication.h"
#include "ZSoftKey.h"
#include "engine/globals.h"
#include "progressBar.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

// Runs a fetch in the foreground by blocking its caller in a nested event loop. fetchFile builds a
// temporary Download, whose run() starts the fetcher, installs an application-wide event filter
// and waits for the finished signal. Meanwhile progress signals feed the application and the
// strip, and the filter turns cancel input into fetcher.cancel(). Busy state, soft key text and
// filter are put back before the outcome is returned.
static constexpr int progressDelayMs = 500;

static ZApplication* application()
{
    // Null when the running application is not a ZApplication, so callers test the result.
    return qobject_cast<ZApplication*>(QCoreApplication::instance());
}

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
    connect(&fetcher, &Fetcher::progress, this, &Download::showProgress);
}

Download::~Download()
{
    delete bar;
}

FetchOutcome Download::run()
{
    ZApplication* app = application();
    if (app)
        app->setBusy(true);
    QString rightKeyText;
    if (options.softKey) {
        // Saved before the cancel text replaces it, so that run() can put it back.
        rightKeyText = options.softKey->text(ZSoftKey::RIGHT);
        options.softKey->setText(ZSoftKey::RIGHT, lang_cancel_download);
    }
    fetcher.start();
    if (options.screen) {
        bar = new ProgressBar(options.screen);
        // The strip is the timer's context object: deleting it drops the pending call, so a fetch
        // that ends within 500 ms never shows it.
        QTimer::singleShot(progressDelayMs, bar, [this] {
            bar->raise();
            bar->show();
        });
    }
    showProgress(fetcher.received(), options.total);
    QCoreApplication::instance()->installEventFilter(this);

    // The fetcher has already started, so a finish before this connection goes unseen; the
    // isDone() test ahead of exec() keeps the loop from waiting for it.
    QEventLoop waiting;
    connect(&fetcher, &Fetcher::finished, &waiting, &QEventLoop::quit);
    // A cancelled download takes its command's end, which the loop waits
    // for while the screen answers. exec() also returns when the
    // application quits, at once if it already has: the download then ends
    // with the fetcher, killed, as if cancelled.
    while (!fetcher.isDone() && waiting.exec() == 0) {
    }

    QCoreApplication::instance()->removeEventFilter(this);
    delete bar;
    bar = nullptr;
    if (options.softKey)
        options.softKey->setText(ZSoftKey::RIGHT, rightKeyText);
    if (app)
        app->setBusy(false);
    return fetcher.isDone() ? fetcher.outcome() : FetchOutcome::Cancelled;
}

void Download::showProgress(qint64 received, qint64 total)
{
    if (ZApplication* app = application())
        app->setProgress(received, total);
    if (bar)
        bar->setProgress(received, total);
}

bool Download::isCancelInput(QObject* watched, QEvent* event) const
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_Backspace;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* softKey = qobject_cast<ZSoftKey*>(watched);
        const auto* click = static_cast<QMouseEvent*>(event);
        // The right half of the soft key cancels: at a width of 201 the division gives 100, so x =
        // 100 cancels and x = 99 does not.
        return softKey && click->position().x() >= softKey->width() / 2;
    }
    return false;
}

bool Download::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Input never starts another step while this one waits, nor waits
        // for the step's end: all but the cancel keys is dropped.
        if (isCancelInput(watched, event))
            fetcher.cancel();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
