// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

/// The files Bundor may fetch from a tree (as RepoWalk finds them), grouped
/// the way a signed tree proves them: each folder with its listing and its
/// packages, each package with its i.nfo and the files it names.
class RepoPages {
public:
    struct Package {
        QString name;      ///< its entry in the folder
        QString info;      ///< its i.nfo, as Bundor forms the path
        QString dir;       ///< its directory, normal ("games/chess")
        QStringList files; ///< package file and screenshots, as Bundor forms them
    };
    struct Folder {
        QString listing;                 ///< as Bundor forms it ("/E2.list", "games/E2.list")
        QMap<QString, Package> packages; // by name
    };

    explicit RepoPages(const QStringList& files);

    /// By normal path, "" for the root.
    const QMap<QString, Folder>& folders() const { return byPath; }
    /// The root's index files the tree has (plain and packed).
    const QStringList& indexes() const { return indexPaths; }

private:
    QMap<QString, Folder> byPath;
    QStringList indexPaths;
};
