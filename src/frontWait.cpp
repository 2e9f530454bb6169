// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontWait.h"

#include "ZApplication.h"
#include "ZSoftKey.h"
#include "progressBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

// Puts a modal wait over the application without blocking: construction marks the application
// busy, borrows the soft key's texts, prepares a delayed progress bar and installs an
// application-wide event filter. While the filter is in place it swallows key, mouse and wheel
// input, turning only a few events into signals. The progressShown flag ties the parts together:
// once endProgress clears it, progress calls and the cancel and hide input do nothing, yet the
// filter and the busy state last until destruction.
static constexpr int progressDelayMs = 500;

static ZApplication* application()
{
    return qobject_cast<ZApplication*>(QCoreApplication::instance());
}

FrontWait::FrontWait(QWidget* screen, ZSoftKey* keys, const QString& cancel, const QString& hide)
    : softKey(keys), cancelText(cancel), hideText(hide)
{
    if (ZApplication* app = application())
        app->setBusy(true);
    progressShown = true;
    if (softKey) {
        // Each old text is read before it is overwritten, since endProgress writes it back.
        rightKeyText = softKey->text(ZSoftKey::RIGHT);
        softKey->setText(ZSoftKey::RIGHT, cancelText);
        // Saved even without a hide text, because endProgress restores both sides unconditionally.
        leftKeyText = softKey->text(ZSoftKey::LEFT);
        if (!hideText.isEmpty())
            softKey->setText(ZSoftKey::LEFT, hideText);
    }
    if (screen) {
        bar = new ProgressBar(screen);
        // With bar as the timer's context, deleting the bar drops the pending call. A wait that
        // ends within 500 ms thus never shows it, and the lambda cannot run after this object is
        // gone.
        QTimer::singleShot(progressDelayMs, bar, [this] {
            bar->raise();
            bar->show();
        });
    }
    QCoreApplication::instance()->installEventFilter(this);
}

FrontWait::~FrontWait()
{
    QCoreApplication::instance()->removeEventFilter(this);
    endProgress();
    if (ZApplication* app = application())
        app->setBusy(false);
}

void FrontWait::endProgress()
{
    if (!progressShown)
        return;
    // Cleared first, so the destructor's call after an earlier endProgress returns at once and
    // does not overwrite soft key texts set since.
    progressShown = false;
    delete bar.data();
    if (softKey) {
        softKey->setText(ZSoftKey::RIGHT, rightKeyText);
        softKey->setText(ZSoftKey::LEFT, leftKeyText);
    }
}

void FrontWait::showProgress(qint64 received, qint64 total)
{
    if (!progressShown)
        return;
    if (ZApplication* app = application())
        app->setProgress(received, total);
    if (bar)
        bar->setProgress(received, total);
}

FrontWait::Input FrontWait::inputOf(QObject* watched, QEvent* event) const
{
    if (!progressShown)
        return Input::Other;
    const bool hideable = !hideText.isEmpty();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_Backspace)
            return Input::Cancel;
        return hideable && key == Qt::Key_F1 ? Input::Hide : Input::Other;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* keys = qobject_cast<ZSoftKey*>(watched);
        if (!keys)
            return Input::Other;
        // The soft key is one widget, split at its middle: at a width of 240, x = 120 cancels and
        // x = 119 hides, or does nothing without a hide text.
        if (static_cast<QMouseEvent*>(event)->position().x() >= keys->width() / 2)
            return Input::Cancel;
        return hideable ? Input::Hide : Input::Other;
    }
    return Input::Other;
}

bool FrontWait::eventFilter(QObject* watched, QEvent* event)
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
        // for the step's end: all but the cancel and hide keys is dropped.
        switch (inputOf(watched, event)) {
        case Input::Cancel:
            emit cancelled();
            break;
        case Input::Hide:
            emit hidden();
            break;
        case Input::Other:
            break;
        }
        // Returning true stops the event here, so the watched object never receives it, even when
        // it raised a signal.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
