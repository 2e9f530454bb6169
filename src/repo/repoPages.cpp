// SPDX-License-Identifier: GPL-2.0-or-later
#include "repo/repoPages.h"

#include "format/serverLayout.h"

// Sorts a flat list of paths into folders, packages and index files in a single pass. The order of
// the paths matters: current is the package begun last, and a path of no other kind is filed under
// it, or dropped when there is none.
RepoPages::RepoPages(const QStringList& files)
{
    Package* current = nullptr;
    for (const QString& path : files) {
        const std::optional<ServerLayout::PagePlace> place = ServerLayout::pagePlace(path);
        if (place && place->leaf == ServerLayout::listingName()) {
            byPath[place->folder].listing = path;
            current = nullptr;
        } else if (place) {
            // The walk names a package's i.nfo first, then the files it names.
            const QString info = ServerLayout::normalPath(path);
            // The pointer into the map is used only until the next listing or i.nfo, and nothing
            // is inserted into byPath in between.
            current = &byPath[place->folder].packages[place->leaf];
            *current = {place->leaf, path, info.left(info.lastIndexOf(QLatin1Char('/'))), {}};
        } else if (ServerLayout::normalPath(path) == ServerLayout::indexName() ||
                   ServerLayout::normalPath(path) == ServerLayout::packedIndexName() ||
                   ServerLayout::normalPath(path) == ServerLayout::indexDiffName()) {
            indexPaths.append(path);
        } else if (current) {
            current->files.append(path);
        }
    }
}
