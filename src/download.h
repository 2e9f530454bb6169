// SPDX-License-Identifier: GPL-2.0-or-later
// A download in front: its progress on the screen, Cancel on the keys.
#pragma once

#include "engine/fetcher.h"

#include <QObject>
#include <QString>

class QWidget;
class ZSoftKey;

/// What a download may take and where it shows itself.
struct FetchOptions : FetchRequest {
    FetchOptions(const FetchRequest& request = {}, QWidget* onScreen = nullptr,
                 ZSoftKey* keys = nullptr, const QString& cancel = QString())
        : FetchRequest(request), screen(onScreen), softKey(keys), cancelText(cancel)
    {
    }
    QWidget* screen;   // shows the progress after half a second; none without
    ZSoftKey* softKey; // its right key reads cancelText meanwhile
    QString cancelText;
};

/// Fetches url to local with the program's settings (a Fetcher) and waits
/// in a nested event loop: the screen repaints and timers fire, keys are
/// dropped, and only the cancel keys (right soft key, back) act. An empty
/// url fails at once.
FetchOutcome fetchFile(const QString& local, const QString& url, const FetchOptions& options = {});

/// Whether fetching local with options continues a part kept from before.
bool continuesKeptPart(const QString& local, const FetchOptions& options);

/// One download for fetchFile: the fetcher, waited for in front (FrontWait).
class Download : public QObject {
    Q_OBJECT
public:
    Download(const QString& local, const QString& url, const FetchOptions& options);

    /// Runs the download to its end or until it is stopped; the outcome.
    FetchOutcome run();

private:
    FetchOptions options;
    Fetcher fetcher;
};
