// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>
#include <QStringList>

class SecretKey;

/// Writes a tree's hash lists and signs it: an E2.sum in each directory
/// that lists files Bundor may fetch (and in the directories above them),
/// the root's with its header, and the root's signature beside it.
class RepoSigner {
public:
    struct Options {
        QString repository; ///< the name in the root's header
        int days = 90;      ///< how long the signature holds
        QStringList mirrors;
    };

    /// Signs the tree at root with key (unlocked): reports each file
    /// written, each left out, and what failed.
    static RepoReport sign(const QString& root, const SecretKey& key, const Options& options);
};
