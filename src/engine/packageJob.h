// SPDX-License-Identifier: GPL-2.0-or-later
// Getting one package into the cache and installing it, with no screen.
#pragma once

#include "engine/fetcher.h"
#include "engine/settings.h"

#include <QString>

#include <functional>
#include <optional>

/// What a package's page tells of it, and where it goes.
struct PackageFacts {
    QString cacheRoot;             // ends with "/"
    QString package;               // the package file, relative to cacheRoot
    std::optional<QString> sha256; // its "sha256" line
    std::optional<qint64> bytes;   // its "bytes" line
    QString previousPackage;       // the file the install before fetched, relative to cacheRoot
};

/// How a package job ended.
struct PackageOutcome {
    enum Step { NoSpace, FetchFailed, InstallFailed, Installed };
    Step step = FetchFailed;
    FetchOutcome fetched = FetchOutcome::Failed; // the last fetch's, for FetchFailed
};

/// Fetches a package into the cache and runs the installer on it: the free
/// space is checked first (the known size, or the cap without one, plus
/// 64 KiB), the cap is its "bytes" (never more than MaxPackageMiB), a kept
/// part is continued when a hash can tell a spliced file, a file that does
/// not match its hash never reaches the installer (a continued one is
/// fetched once more from the start), and the previous install's package
/// file leaves the cache.
class PackageJob {
public:
    /// Fetches relative (below the cache and the server) with request.
    using Fetch = std::function<FetchOutcome(const QString& relative, const FetchRequest& request)>;
    /// The bytes free to an unprivileged writer where path lies; -1 unknown.
    using FreeSpace = std::function<qint64(const QString& path)>;

    static constexpr qint64 spaceMargin = 64 * 1024;

    PackageJob(const Settings& settings, const PackageFacts& facts, Fetch fetch);

    /// Replaces statvfs (for tests).
    void setFreeSpace(FreeSpace freeSpace) { space = std::move(freeSpace); }
    /// Called once the package is fetched and checked, before the installer runs.
    void setInstalling(std::function<void()> installing) { aboutToInstall = std::move(installing); }

    PackageOutcome run();

    /// statvfs's free bytes of the file system that holds path.
    static qint64 statvfsFreeSpace(const QString& path);

private:
    bool fetchAccepted(const FetchRequest& request, FetchOutcome& outcome);

    const Settings settings;
    const PackageFacts facts;
    Fetch fetch;
    FreeSpace space = statvfsFreeSpace;
    std::function<void()> aboutToInstall;
};
