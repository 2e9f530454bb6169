// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

class SecretKey;

/// Signs a signed tree's root anew, with a new serial and expiry, when
/// nothing the root lists changed: for a daily job that keeps a tree's
/// signature from expiring without walking the tree.
class RepoRefresher {
public:
    /// Checks what E2.root covers short of the package files (its listing,
    /// each folder's signed pages, the index) and signs the root with key
    /// for days; a file that changed is reported by path and nothing is
    /// written.
    static RepoReport refresh(const QString& root, const SecretKey& key, int days);
};
