// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

class PublicKey;

/// Checks a signed tree as Bundor would: the root's signature by key and
/// its header, each folder's signed listing and each package's page against
/// the folder's node, each page's plain file against the one beside it, and
/// each other file against its page or the root's table.
class RepoVerifier {
public:
    /// The problems found below root, one line each as "file: message";
    /// clean when the whole tree verifies. verbose adds a line a folder with
    /// the bytes its signed pages add to the plain files.
    static RepoReport verify(const QString& root, const PublicKey& key, bool verbose = false);
};
