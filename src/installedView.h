// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "listScreen.h"

class Catalog;
class InstalledList;
class ServerVisit;
class View;

/// The Installed view: the packages installed listed as its rows, and a row
/// selected opening its package's page on the package's own server.
class InstalledView {
public:
    /// Lists catalog's packages installed as rows titled title over shown
    /// (the window's view), entering another server by visit.
    InstalledView(const Catalog& catalog, InstalledList& rows, const QString& title,
                  const View& shown, ServerVisit& visit, ListScreen screen);

    /// Lists the packages installed as the Installed view next.
    void show(const View& next);
    /// Opens the page of row's package.
    void open(int row);

private:
    const Catalog& catalog;
    InstalledList& rows;
    const QString& title;
    const View& shown;
    ServerVisit& visit;
    ListScreen screen;
};
