// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

/// Writes into each package's information file a "sha256" line with the
/// SHA-256 of the package file it names and a "bytes" line with its size,
/// each in place of an old one.
class HashWriter {
public:
    /// Every package below root. Reports each file written, and as failed
    /// each package without a file to hash.
    static RepoReport addHashes(const QString& root);
};
