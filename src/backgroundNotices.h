// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/packageJob.h"

#include <QList>
#include <QObject>

#include <functional>

class TitleBar;

/// The outcomes of the queue's entries that end behind the screen: each
/// one's notice in turn, never over a notice of the user's own step nor
/// during a step in front, but once the title shows the path again.
class BackgroundNotices : public QObject {
    Q_OBJECT
public:
    /// Shows an outcome's notice.
    using Show = std::function<void(const PackageOutcome& outcome)>;

    /// Waits for title to show the path; shows by show.
    BackgroundNotices(const TitleBar& title, Show show, QObject* parent);

    /// An entry ended behind the screen with outcome: its notice waits its turn.
    void keep(const PackageOutcome& outcome);
    /// Shows the oldest outcome not shown yet, when the path shows.
    void showNext();
    /// The title shows the path again: the next notice follows the step
    /// that showed it, after that step's own notice, if it gives one.
    void pathShown();

private:
    const TitleBar& title;
    Show show;
    QList<PackageOutcome> pending;
};
