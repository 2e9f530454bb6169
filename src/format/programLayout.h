// SPDX-License-Identifier: GPL-2.0-or-later
// The files Bundor keeps in its program directory: the one place that names
// them. Every function takes the program directory, ending with "/".
#pragma once

#include <QString>

namespace ProgramLayout {

/// The user's settings: "Bundor.cfg".
QString configFile(const QString& progDir);
/// The servers to choose from, one URL a line: "server.ini".
QString serverListFile(const QString& progDir);
/// The interface texts of language ("en", "ru"): "lang/" + language + ".lng".
QString languageFile(const QString& progDir, const QString& language);
/// The folder of the maintainers' public keys (".pub" files): "keys/".
QString keysDir(const QString& progDir);
/// The log of what went wrong (ProgramLog): "Bundor.log".
QString logFile(const QString& progDir);
/// The lock that keeps the directory to one running Bundor: "Bundor.lock".
QString lockFile(const QString& progDir);

/// The state files, each written in one step.
QString installedState(const QString& progDir); // "installed.state", the packages installed
QString dataState(const QString& progDir);      // "data.state", the data used
QString pinsState(const QString& progDir);      // "pins.state", the servers entered signed
QString serialsState(const QString& progDir);   // "serials.state", each repository's serial
QString queueState(const QString& progDir);     // "queue.state", the packages queued
QString
favouritesState(const QString& progDir); // "favourites.state", the folders and packages kept

/// The cache of the chosen server's files, with its "/": "cache/".
QString cacheRoot(const QString& progDir);

} // namespace ProgramLayout
