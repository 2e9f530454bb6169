// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/programEngine.h"

#include "engine/dataCounter.h"
#include "engine/settings.h"
#include "format/programLayout.h"

// Builds the parts in the header's declaration order, which must stay so: the queue is handed
// installedPackages, and the catalog all three before it. Then the session learns whether signing
// is required and the data counter is opened.
ProgramEngine::ProgramEngine(const QString& programDir, const QString& chosen,
                             const Settings& settings)
    : serverSession(programDir, chosen),
      installedPackages(ProgramLayout::installedState(programDir)),
      downloadQueue(settings, installedPackages, programDir),
      packageCatalog(programDir, chosen, serverSession, installedPackages, downloadQueue, settings)
{
    serverSession.setRequireSigned(settings.requireSigned);
    DataCounter::instance().open(ProgramLayout::dataState(programDir));
}
