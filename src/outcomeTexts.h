// SPDX-License-Identifier: GPL-2.0-or-later
// What the user reads of a fetch's or a package's end.
#pragma once

#include "engine/serverSession.h"
#include "showNotice.h"

#include <QString>

#include <optional>

enum class FetchOutcome;
struct PackageOutcome;
struct ScreenTexts;
class DownloadQueue;

/// The notices of fetches and package jobs, and the Downloads list's rows,
/// in the interface texts.
class OutcomeTexts {
public:
    struct Text {
        QString text;
        Notice kind;
    };

    explicit OutcomeTexts(const ScreenTexts& screenTexts) : texts(screenTexts) {}

    /// The notice of a fetch that did not complete: the Cancel notice when
    /// the user cancelled it, its own for a stall or a failed check, else errorText.
    Text fetchFailure(FetchOutcome outcome, const QString& errorText) const;
    /// The notice of a package job's end: the fetch's (with the package's
    /// error), NO_SPACE, INSTALL_FAILED or INSTALLED.
    Text packageOutcome(const PackageOutcome& outcome) const;
    /// The notice of a server that was not entered as entry says; none for
    /// one entered, signed or not.
    std::optional<Text> entryFailure(ServerSession::Entry entry) const;
    /// The Downloads list's row of queue entry id: its name and its state.
    QString downloadRow(const DownloadQueue& queue, int id) const;

private:
    const ScreenTexts& texts;
};
