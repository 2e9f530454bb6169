// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include <optional>

class DownloadQueue;
class FolderList;
class FrontInstall;
class ZListBox;
struct ScreenTexts;

/// The progress of the download the queue runs behind the screen ("43%",
/// or the bytes received while its size is unknown): the title shows it
/// after the path, and its package's row when its folder is listed.
class HiddenDownload {
public:
    /// Follows queue's downloads but the one front waits on, in texts' units.
    HiddenDownload(const DownloadQueue& queue, const FrontInstall& front, const ScreenTexts& texts);

    /// The progress; empty when no download runs hidden.
    QString text() const;
    /// Notes the progress on its package's row of list, when rows list its
    /// folder, the folder shown (none: no folder is); the row noted before
    /// loses its note.
    void note(ZListBox& list, const std::optional<QString>& folder, const FolderList& rows);

private:
    const DownloadQueue& queue;
    const FrontInstall& front;
    const ScreenTexts& texts;
    int notedRow = -1;
};
