// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

/// Whether a tree's web pages show it as it is: check's part for them.
class SiteCheck {
public:
    /// Adds a warning to log when the tree at root has web pages (its root's
    /// index.html, written by html) and any page differs from the one html
    /// would write now.
    static void check(const QString& root, RepoReport& log);
};
