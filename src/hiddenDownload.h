// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include <functional>

class DownloadQueue;
class FrontInstall;
class ZListBox;
struct ScreenTexts;

/// The progress of the download the queue runs behind the screen ("43%",
/// or the bytes received while its size is unknown): the title shows it
/// after the path, and its package's row when its folder or results holding
/// it are listed.
class HiddenDownload {
public:
    /// Follows queue's downloads but the one front waits on, in texts' units.
    HiddenDownload(const DownloadQueue& queue, const FrontInstall& front, const ScreenTexts& texts);

    /// The progress; empty when no download runs hidden.
    QString text() const;
    /// The row of the package entry name of folder in the list shown; -1 when it lists none.
    using RowOf = std::function<int(const QString& folder, const QString& name)>;
    /// Notes the progress on its package's row of list, found by rowOf; the
    /// row noted before loses its note.
    void note(ZListBox& list, const RowOf& rowOf);

private:
    const DownloadQueue& queue;
    const FrontInstall& front;
    const ScreenTexts& texts;
    int notedRow = -1;
};
