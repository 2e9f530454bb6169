// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "repo/repoTree.h"

#include <QString>

#include <optional>

class PackageInfo;

/// The server's index "E2.idx" at the root of a tree, so that a phone can
/// search every package of the server with one download: one line per
/// package, folder path, name, version and the first line of the
/// description as plain text, each a field of joinFields().
class PackageIndex {
public:
    /// The most characters of a description's first line that are kept.
    static constexpr qsizetype MaxDescriptionChars = 160;

    /// The line (without its line feed) of the package name in folder (as
    /// RepoTree gives it: "a/b", empty for the root) whose i.nfo says info.
    /// The version as i.nfo gives it; the generic description ("info").
    static QString line(const QString& folder, const QString& name, const PackageInfo& info);

    /// The first line of rich text html that holds more than blanks, as
    /// plain text: tags and comments dropped, lines broken where the tags of
    /// a line or a block (br, p, hr, li, tr, ...) stand, blanks and control
    /// characters run together into one blank, character references
    /// decoded; cut to MaxDescriptionChars.
    static QString firstLine(const QString& html);

    /// The lines of the index of the packages of folders (as
    /// RepoTree::folders() of root gives them), in their order.
    static QStringList lines(const QString& root, const QList<RepoTree::Folder>& folders);

    /// Writes the index of the packages of folders (as RepoTree::folders()
    /// of root gives them), in their order, to path in one step: the number
    /// of packages, or none with why in error when it cannot be written.
    static std::optional<qsizetype> write(const QString& path, const QString& root,
                                          const QList<RepoTree::Folder>& folders, QString& error);
};
