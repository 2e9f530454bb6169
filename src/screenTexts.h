// SPDX-License-Identifier: GPL-2.0-or-later
// The interface texts beyond the fixed globals of engine/globals.h.
#pragma once

#include "engine/textHelpers.h"

#include <QString>

#include <functional>

/// The interface texts the fixed globals do not hold, read with them from
/// the language file and handed to the screens that show them; the engine
/// reads none of them.
struct ScreenTexts {
    QString cancelDownload;
    QString stalled;
    QString badSignature;
    QString unsignedServer;
    QString dataUsed;
    QString signatureChanged;
    QString checkDate;
    QString forgetKey;
    QString signedServer;
    QString find;
    QString updates;
    QString changes;
    QString installedVersion;
    QString installed;
    QString installFailed;
    QString noSpace;
    QString hideDownload;
    QString queued;
    QString downloads;
    QString updateAll;
    QString refresh;
    QString whatsNew;
    QString waiting;
    QString installing;
    QString cancelled;
    QString interrupted;
    QString installAgain;
    QString back;
    QString keyToAdd;
    QString keyForgotten;
    QString nothingFound;
    QString queueKept;
    QString thisRun;
    QString inAll;
    QString installedList;
    QString favourites;
    QString addFavourite;
    QString removeFavourite;
    QString remove;
    QString removing;
    QString removed;
    QString removeFailed;
    QString addServer;
    QString editServer;
    QString deleteServer;
    QString notAServer;
    QString listNotWritten;
    QString ok;
    SizeUnits units;

    /// The text of a key of the language file, fallback where it has none.
    using Lookup = std::function<QString(const QString& key, const QString& fallback)>;
    /// Sets the fixed globals (lang_clear_cache to lang_install_now) and
    /// returns the rest, each key's text or its English.
    static ScreenTexts read(const Lookup& lookup);
};
