// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class PackageInfo;
class RepoReport;

/// Checks one package directory as Bundor uses it: its information file,
/// the package file it names and the screenshots it counts.
class PackageChecker {
public:
    explicit PackageChecker(RepoReport& problems) : log(problems) {}

    /// dir is the package's directory, holding its "i.nfo".
    void check(const QString& dir);

private:
    void checkPackageFile(const QString& dir, const QString& infoFile, const PackageInfo& info,
                          const QStringList& lines);
    void checkScreenshots(const QString& dir, const QString& infoFile, int count, int line);

    RepoReport& log;
};
