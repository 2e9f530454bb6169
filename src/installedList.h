// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/installedPackages.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Catalog;
class QPixmap;

/// The rows of the Installed view: every package of installed.state, of
/// every server, newest first, each with its version and its server (the
/// URL without its scheme), marked where the chosen server's tree now has
/// another version.
class InstalledList {
public:
    /// Appends a row of icon and text.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists catalog's installed packages by append.
    void show(const Catalog& catalog, const Append& append);
    /// The record of row; none when the list has no such row.
    std::optional<InstalledPackage> record(int row) const;
    /// The row of the package entry name of folder on server; -1 when none.
    int row(const QString& server, const QString& folder, const QString& name) const;
    /// A row's text: the package's path, its version and its server.
    static QString rowText(const InstalledPackage& record);
    /// How a row names server: its URL without the scheme and the last "/".
    static QString serverText(const QString& server);

private:
    QList<InstalledPackage> rows;
};
