// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/favourites.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPixmap;

/// The rows of the Favourites view: each favourite in the order added, a
/// folder with the folder's icon and a package with the package's, with its
/// path and its server (the URL without its scheme).
class FavouritesList {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists favourites by append.
    void show(const Favourites& favourites, const Append& append);
    /// The favourite of row; none when the list has no such row.
    std::optional<Favourite> favourite(int row) const;

private:
    QList<Favourite> rows;
};
