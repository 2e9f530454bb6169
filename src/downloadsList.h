// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

class DownloadQueue;
class OutcomeTexts;
class QPixmap;

/// The rows of the Downloads list: the queue's entries in turn, each with
/// its name and its state.
class DownloadsList {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists queue's entries by append, in outcomes' texts; the ends among
    /// them count as seen.
    void show(DownloadQueue& queue, const OutcomeTexts& outcomes, const Append& append);
    /// The queue entry of row; 0 when the list has no such row.
    int entry(int row) const;

private:
    QList<int> rows;
};
