// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"
#include "sign/publicKey.h"

#include <QString>
#include <QStringList>

class QDateTime;
class SecretKey;
class SumFile;

/// Writes a tree's hash lists and signs it: an E2.sum in each directory
/// that lists files Bundor may fetch (and in the directories above them),
/// the root's with its header, and the root's signature beside it.
class RepoSigner {
public:
    struct Options {
        QString repository; ///< the name in the root's header
        int days = 90;      ///< how long the signature holds
        QStringList mirrors;
        QList<PublicKey> nextKeys; ///< the keys that may sign the next root, besides this one
    };

    /// Signs the tree at root with key (unlocked): reports each file
    /// written, each left out, and what failed.
    static RepoReport sign(const QString& root, const SecretKey& key, const Options& options);

    /// Writes sum as the root's sum of the tree at root and its signature by
    /// key, made at now; false when either cannot be written (reported).
    static bool writeSignedRoot(const QString& root, const SecretKey& key, const SumFile& sum,
                                const QDateTime& now, RepoReport& report);
    /// The root's serial for a signing at now (Unix time): the time, and
    /// above the serial of the root sum at rootSum whatever the clock says.
    static qint64 nextSerial(const QString& rootSum, qint64 now);
};
