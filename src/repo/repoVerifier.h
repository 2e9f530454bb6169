// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

class PublicKey;

/// Checks a signed tree as Bundor would: the root's signature by key, the
/// root's header, and each file Bundor may fetch against its directory's
/// sum, each sum against its parent's.
class RepoVerifier {
public:
    /// The problems found below root, one line each as "file: message";
    /// clean when the whole tree verifies.
    static RepoReport verify(const QString& root, const PublicKey& key);
};
