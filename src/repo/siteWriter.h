// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoReport.h"

#include <QString>

/// bundor-repo html: writes a tree's web site (RepoSite) into the tree.
class SiteWriter {
public:
    /// Writes the pages of the tree at root, the line that adds the server
    /// naming url (empty: the url the pages were written with before, or a
    /// placeholder). Writes nothing when a package file is not the one its
    /// page gives, or a page would replace a file that is no page of html's.
    static RepoReport write(const QString& root, const QString& url);
};
