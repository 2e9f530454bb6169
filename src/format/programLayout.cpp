// SPDX-License-Identifier: GPL-2.0-or-later
#include "format/programLayout.h"

namespace ProgramLayout {

// Builds the path of each file and folder the program keeps by pasting a fixed name straight onto
// progDir. No separator is put between them, so progDir must end with "/": "/opt/b/" gives
// "/opt/b/Bundor.cfg", but "/opt/b" would give "/opt/bBundor.cfg". Nothing here touches the disk.
QString configFile(const QString& progDir)
{
    return progDir + QStringLiteral("Bundor.cfg");
}

QString serverListFile(const QString& progDir)
{
    return progDir + QStringLiteral("server.ini");
}

QString languageFile(const QString& progDir, const QString& language)
{
    return progDir + QStringLiteral("lang/") + language + QStringLiteral(".lng");
}

// Ends with "/", as cacheRoot() does, so that a file name can be pasted on in the same way.
QString keysDir(const QString& progDir)
{
    return progDir + QStringLiteral("keys/");
}

QString logFile(const QString& progDir)
{
    return progDir + QStringLiteral("Bundor.log");
}

QString lockFile(const QString& progDir)
{
    return progDir + QStringLiteral("Bundor.lock");
}

QString installedState(const QString& progDir)
{
    return progDir + QStringLiteral("installed.state");
}

QString queueState(const QString& progDir)
{
    return progDir + QStringLiteral("queue.state");
}

QString favouritesState(const QString& progDir)
{
    return progDir + QStringLiteral("favourites.state");
}

QString dataState(const QString& progDir)
{
    return progDir + QStringLiteral("data.state");
}

QString pinsState(const QString& progDir)
{
    return progDir + QStringLiteral("pins.state");
}

QString serialsState(const QString& progDir)
{
    return progDir + QStringLiteral("serials.state");
}

QString cacheRoot(const QString& progDir)
{
    return progDir + QStringLiteral("cache/");
}

} // namespace ProgramLayout
