// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/favourites.h"
#include "format/serverIndex.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Catalog;
class QPixmap;

/// The rows of a Results view: packages of the server's index, each named
/// before its folder, marked as its folder's rows are (every package of
/// Updates waits for a newer version).
class ResultList {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists packages by append, marked as catalog knows them; updates: the
    /// packages are Updates'.
    void show(const Catalog& catalog, const QList<IndexedPackage>& packages, bool updates,
              const Append& append);
    bool isEmpty() const { return rows.isEmpty(); }
    /// The package of row; none when the list has no such row.
    std::optional<IndexedPackage> package(int row) const;
    /// The favourite of row's package; none when the list has no such row.
    std::optional<Favourite> favourite(int row) const;
    /// The row of the package entry name of folder; -1 when none.
    int row(const QString& folder, const QString& name) const;

private:
    QList<IndexedPackage> rows;
};
