// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"
#include "sign/publicKey.h"
#include "sign/sumFile.h"

#include <QString>
#include <QStringList>

#include <utility>

class QDateTime;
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
        QList<PublicKey> nextKeys; ///< the keys that may sign the next root, besides this one
    };

    /// Signs the tree at root with key (unlocked): reports each file
    /// written, each left out, and what failed.
    static RepoReport sign(const QString& root, const SecretKey& key, const Options& options);

    /// Writes E2.root of the tree at root: table and listing signed by key at
    /// now, and beside it key's public half E2.pub; false when they cannot be
    /// written (reported).
    static bool writeSignedRoot(const QString& root, const SecretKey& key, const SumFile& table,
                                const QByteArray& listing, const QDateTime& now,
                                RepoReport& report);
    /// The root's serial for a signing at now (Unix time): the time, and
    /// above the serial of the E2.root at rootPath whatever the clock says.
    static qint64 nextSerial(const QString& rootPath, qint64 now);
    /// The table and the listing of the E2.root at rootPath as written; the
    /// table invalid when there is none.
    static std::pair<SumFile, QByteArray> readRoot(const QString& rootPath);
};
