// SPDX-License-Identifier: GPL-2.0-or-later
// One file tried at its server, then at each of its mirrors in turn.
#pragma once

#include "engine/fetcher.h"
#include "sign/sumFile.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The rule for a file fetched from the first of urls, then from each next
/// one in turn, for the session's fetches and the package job alike: what
/// came is counted and checked against what the signed tree says of it (its
/// size and hash); only a failure or a stall moves on to the next URL, and
/// when none brings the file, the first URL's outcome is the file's.
class MirrorTurns {
public:
    /// request's cap lowered to entry's signed size (never lifted), which
    /// becomes its total.
    MirrorTurns(const QStringList& urls, const QString& local, const std::optional<SumEntry>& entry,
                FetchRequest& request);

    /// Starts again at the first URL.
    void restart();
    /// The URL to fetch now; empty once the turns are over.
    QString url() const;
    /// Takes how url()'s fetch ended, judged by the rule.
    void take(FetchOutcome fetched);
    /// How the file's turns ended, once url() is empty.
    FetchOutcome outcome() const;

private:
    const QStringList urls;
    const QString local;
    const std::optional<SumEntry> entry;
    bool signedSizeCaps = false; // the signed size, not the request's own, caps the download
    int index = 0;
    bool over = false;
    std::optional<FetchOutcome> first;
    FetchOutcome last = FetchOutcome::Failed;
};
