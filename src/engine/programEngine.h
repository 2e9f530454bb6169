// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/catalog.h"
#include "engine/downloadQueue.h"
#include "engine/installedPackages.h"
#include "engine/serverSession.h"

#include <QString>

struct Settings;

/// The program's work on its directory that needs no screen, made once and
/// each part on the ones before it: the chosen server's session, the
/// packages installed, the download queue and the catalog; the count of
/// data used is opened with them.
class ProgramEngine {
public:
    /// The engine of programDir for the server chosen (the global kept
    /// there), by settings, read before.
    ProgramEngine(const QString& programDir, const QString& chosen, const Settings& settings);

    ServerSession& session() { return serverSession; }
    InstalledPackages& installed() { return installedPackages; }
    DownloadQueue& queue() { return downloadQueue; }
    Catalog& catalog() { return packageCatalog; }

private:
    ServerSession serverSession;
    InstalledPackages installedPackages;
    DownloadQueue downloadQueue;
    Catalog packageCatalog;
};
