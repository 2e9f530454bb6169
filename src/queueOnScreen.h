// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>

#include <functional>

class BackgroundNotices;
class DownloadQueue;
class FrontInstall;
class HeldSteps;
class HiddenDownload;
class TitleBar;
struct InstalledPackage;

/// What the download queue's signals do to the window's screen: the
/// Downloads list listed anew as the queue changes, a hidden download's
/// progress on the title and on its row, and an entry that ended behind
/// the screen: the package installed marked where it is listed, then the
/// entry's notice in turn.
class QueueOnScreen : public QObject {
    Q_OBJECT
public:
    /// What the window does for the queue.
    struct Screen {
        /// Lists the Downloads list anew, when it is shown.
        std::function<void()> relistDownloads;
        /// Shows the path on the title again, with the hidden download's progress.
        std::function<void()> showPath;
        /// Shows the hidden download's progress on its row, when it is listed.
        std::function<void()> noteRow;
        /// record was installed behind the screen: the lists that show it say so.
        std::function<void(const InstalledPackage& record)> installed;
    };

    /// Follows queue, all but front's entry ending, whose hidden download
    /// hidden tells and title shows; the screen's steps wait for what held
    /// holds, and the ends' notices take their turn in background.
    QueueOnScreen(const DownloadQueue& queue, const FrontInstall& front,
                  const HiddenDownload& hidden, const TitleBar& title,
                  BackgroundNotices& background, HeldSteps& held, Screen screen, QObject* parent);

private:
    void changed();
    /// Queue entry id ended.
    void ended(int id);

    const DownloadQueue& queue;
    const FrontInstall& front;
    const HiddenDownload& hidden;
    const TitleBar& title;
    BackgroundNotices& background;
    HeldSteps& held;
    Screen screen;
};
