// SPDX-License-Identifier: GPL-2.0-or-later
// Waiting in front of the window on work that runs from the event loop.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>

class QWidget;
class ZSoftKey;
class ProgressBar;

/// While it lives, the application is busy and its input dropped, but for
/// the cancel keys (right soft key, back), which emit cancelled(), and, when
/// a hide text is given, the left soft key, which reads it and ends the
/// wait as hidden. The screen (when given) shows the progress after half a
/// second; the soft key's right key reads cancelText.
class FrontWait : public QObject {
    Q_OBJECT
public:
    FrontWait(QWidget* screen, ZSoftKey* softKey, const QString& cancelText,
              const QString& hideText = QString());
    ~FrontWait() override;

    /// Waits in a nested event loop until finish() or Hide: true when
    /// finished; false when hidden, or when the application quits.
    bool wait();
    /// Ends the wait.
    void finish();
    /// The progress on the screen and for the application.
    void showProgress(qint64 received, qint64 total);
    /// The download is over, the work goes on (busy, as an installer that
    /// runs): no progress strip, no keys of its own; input stays dropped.
    void endProgress();

signals:
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Input { Other, Cancel, Hide };
    Input inputOf(QObject* watched, QEvent* event) const;

    ZSoftKey* softKey;
    const QString cancelText;
    const QString hideText;
    QString leftKeyText;
    QString rightKeyText;
    ProgressBar* bar = nullptr;
    bool progressShown = false;
    bool finished = false;
    bool hidden = false;
    QEventLoop loop;
};
