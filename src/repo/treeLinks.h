// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>
#include <QStringList>

/// The symbolic links of a tree, listed or not: a web server may follow
/// any of them, so each one is reported, wherever it lies.
class TreeLinks {
public:
    /// Every symbolic link below root, hidden directories included, none
    /// followed, as paths that name them, sorted.
    static QStringList find(const QString& root);
    /// Reports each link below root that no line of log names yet.
    static void report(const QString& root, RepoReport& log);
};
