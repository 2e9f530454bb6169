// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "showNotice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DownloadQueue;
class FrontWait;
class OutcomeTexts;
class QWidget;
class ZSoftKey;
struct ScreenTexts;

/// A queued package waited on in front of the window: busy, with its
/// progress strip, Cancel and Hide on the soft keys, the "Start installing"
/// notice once its installer runs and its outcome's notice when it ends.
class FrontInstall : public QObject {
    Q_OBJECT
public:
    /// How the wait gives a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;
    /// Runs a step now, or once the window is free (mainWidget::whenFree).
    using WhenFree = std::function<void(const std::function<void()>& step)>;

    /// Waits on queue's entries in front of screen, with softKey's keys.
    FrontInstall(DownloadQueue& queue, QWidget* screen, ZSoftKey* softKey, const ScreenTexts& texts,
                 const OutcomeTexts& outcomes, Notify notify, WhenFree whenFree, QObject* parent);
    ~FrontInstall() override;

    /// Waits in front on queue entry id; then is told true when it was
    /// installed, false when it ended otherwise (with its notice). Hidden,
    /// it goes on behind the screen and then is never told.
    void wait(int id, const std::function<void(bool)>& then);
    /// The entry waited on; 0 for none.
    int entry() const { return waited; }

signals:
    /// The user hid the wait: the entry goes on behind the screen.
    void hidden();

private:
    /// The wait on entry id is over: its outcome.
    void ended(int id, const std::function<void(bool)>& then);

    DownloadQueue& queue;
    QWidget* screen;
    ZSoftKey* softKey;
    const ScreenTexts& texts;
    const OutcomeTexts& outcomes;
    Notify notify;
    WhenFree whenFree;
    int waited = 0;
    // Whether its "Start installing" notice has shown.
    bool installNoticed = false;
    std::unique_ptr<FrontWait> front;
};
