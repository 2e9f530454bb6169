// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>
#include <QStringList>

class SecretKey;

/// Signs a tree in the layout of one request a step: each folder's
/// E2.signed and each package's i.signed, proving themselves to their
/// folder's node, and E2.root with the header, every node, the index's
/// hashes, the root listing and the signature over them.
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
