// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/favourites.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Catalog;
class InstalledPackages;
class QPixmap;

/// The rows of a folder of the chosen server: ".." first, then the entries
/// of its listing, a folder with the folder's icon and a package marked
/// updated where the tree now has another version, else installed where it is.
class FolderList {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists ".." alone by append, while the listing is fetched.
    void showParent(const Append& append);
    /// Lists folder's entries after "..", as catalog holds them and
    /// installed marks them.
    void show(const Catalog& catalog, const InstalledPackages& installed, const QString& folder,
              const Append& append);
    /// The row of entry; -1 when the folder lists none.
    int row(const QString& entry) const;
    /// The entry of row; none for ".." and a row the folder has not.
    std::optional<QString> entry(int row) const;
    /// The favourite of row, its folder or package; none for "..".
    std::optional<Favourite> favourite(int row) const;

private:
    QString path;
    QStringList entries;
};
