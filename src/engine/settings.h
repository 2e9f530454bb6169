// SPDX-License-Identifier: GPL-2.0-or-later
// Every setting of Bundor.cfg: its default and its limits, stated once.
#pragma once

#include <QString>

#include <functional>

/// The settings Bundor runs with, read once at start and passed to what
/// follows them. A default-constructed value holds the defaults.
struct Settings {
    /// Looks up the [Setting] entry key, giving fallback when it is not set.
    using Lookup = std::function<QString(const QString& key, const QString& fallback)>;

    /// The settings lookup gives; a value that is out of its limits (a
    /// template whose quoting cannot be followed, a count that is not a
    /// decimal integer from 0 up) keeps its default, with a warning.
    static Settings read(const Lookup& lookup);

    QString fetchLine = QStringLiteral("busybox wget -O %1 %2"); // WgetLine
    QString resumeLine =
        QStringLiteral("busybox wget -c -O %1 %2"); // ResumeLine; empty: never resumed
    QString installerLine = QStringLiteral(
        "/mmc/mmca1/.system/Dorvo/plugins/Installer/Installer -d %1"); // InstallerLine
    QString removeLine;    // RemoveLine, %1 the package file as installed; empty: no Remove
    int stallSeconds = 60; // StallSeconds; 0: never stalled
    qint64 maxPackageBytes = qint64(64) << 20; // MaxPackageMiB
    qint64 cacheBytes = qint64(8) << 20;       // CacheMiB; 0: the screen's pages alone
    bool requireSigned = false;                // RequireSigned
    QString language;                          // Language; empty: the phone's
};
