// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/textHelpers.h"

#include <QWidget>

/// A strip at the bottom of a screen, above its soft keys, showing how far
/// a download has come: the size received and, when the total is known,
/// the total, a bar and the percentage, in Kb and Mb as a package page's size.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    /// A hidden strip on screen; it stays on top of the screen's other children.
    explicit ProgressBar(QWidget* screen);

    /// Shows received of total bytes (total -1: unknown).
    void setProgress(qint64 received, qint64 total);
    /// The text the strip shows for received of total.
    static QString text(qint64 received, qint64 total);
    /// The words every strip writes sizes in: set once, as the texts are read.
    static void setUnits(const SizeUnits& units);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 receivedBytes = 0;
    qint64 totalBytes = -1;
};
