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
    /// Checks each file the root's sum lists (the root's files and the sums
    /// of the folders below it) and signs the root with key for days; a
    /// file that changed is reported by path and nothing is written.
    static RepoReport refresh(const QString& root, const SecretKey& key, int days);
};
