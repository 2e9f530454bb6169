// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

class CommandOptions;

/// bundor-repo's commands for signed trees: keygen, sign, refresh and verify.
class SignCommands {
public:
    /// Writes a key pair name.key and name.pub (--no-password: the secret
    /// key unprotected); never replaces a key.
    static RepoReport keygen(const QString& name, const CommandOptions& options);
    /// Checks the tree at dir, then writes its sums and signs it with
    /// --key, for --days, named --name (the folder's name without it),
    /// with each --mirror; a tree with problems only with --force.
    static RepoReport sign(const QString& dir, const CommandOptions& options);
    /// Signs the root of the signed tree at dir anew with --key for --days,
    /// when the files its sum lists are unchanged.
    static RepoReport refresh(const QString& dir, const CommandOptions& options);
    /// Checks the signed tree at dir against the public key --pub as Bundor would.
    static RepoReport verify(const QString& dir, const CommandOptions& options);
};
