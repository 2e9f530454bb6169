// SPDX-License-Identifier: GPL-2.0-or-later
// Waiting in front of the window on work that runs from the event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class ZSoftKey;
class ProgressBar;

/// While it lives, the application is busy and its input dropped, but for
/// the cancel keys (right soft key, back), which emit cancelled(), and, when
/// a hide text is given, the left soft key, which reads it and emits
/// hidden(). The screen (when given) shows the progress after half a
/// second; the soft key's right key reads cancelText. It waits in no loop
/// of its own: its owner ends the wait by deleting it, when the work's
/// signal comes.
class FrontWait : public QObject {
    Q_OBJECT
public:
    FrontWait(QWidget* screen, ZSoftKey* softKey, const QString& cancelText,
              const QString& hideText = QString());
    ~FrontWait() override;

    /// The progress on the screen and for the application.
    void showProgress(qint64 received, qint64 total);
    /// The download is over, the work goes on (busy, as an installer that
    /// runs): no progress strip, no keys of its own; input stays dropped.
    void endProgress();

signals:
    void cancelled();
    /// The user hid the work: it goes on behind the screen.
    void hidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Input { Other, Cancel, Hide };
    Input inputOf(QObject* watched, QEvent* event) const;

    // The screen's, which may go first when the window closes during a wait.
    QPointer<ZSoftKey> softKey;
    const QString cancelText;
    const QString hideText;
    QString leftKeyText;
    QString rightKeyText;
    QPointer<ProgressBar> bar;
    bool progressShown = false;
};
