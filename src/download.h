// SPDX-License-Identifier: GPL-2.0-or-later
// A download in front: its progress on the screen, Cancel on the keys.
#pragma once

#include "engine/fetcher.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class FrontWait;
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

/// Fetches url to local with the program's settings (a Fetcher) in front of
/// the window: the screen repaints and timers fire, keys are dropped, and
/// only the cancel keys (right soft key, back) act. done comes with the
/// outcome from the event loop, once the wait in front is over; an empty url
/// fails. When the application quits or the screen closes first, done never
/// comes.
void fetchFile(const QString& local, const QString& url, const FetchOptions& options,
               std::function<void(FetchOutcome)> done);

/// Whether fetching local with options continues a part kept from before.
bool continuesKeptPart(const QString& local, const FetchOptions& options);

/// One download for fetchFile: the fetcher, waited on in front (FrontWait);
/// it deletes itself once done.
class Download : public QObject {
    Q_OBJECT
public:
    Download(const QString& local, const QString& url, const FetchOptions& options,
             std::function<void(FetchOutcome)> done);
    ~Download() override;

    void start();

private:
    void finished(FetchOutcome outcome);

    FetchOptions options;
    Fetcher fetcher;
    std::function<void(FetchOutcome)> whenDone;
    std::unique_ptr<FrontWait> front;
};
