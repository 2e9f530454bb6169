// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include <functional>

class QPixmap;
class View;

/// What the window does for a list view: its rows listed under their title,
/// and the folder or the page a row opens.
struct ListScreen {
    /// Appends a row of icon and text to the list.
    using Append = std::function<void(const QPixmap& icon, const QString& text)>;

    /// Lists rows by fill as the view next titled title.
    std::function<void(const View& next, const QString& title, const std::function<void()>& fill)>
        showRows;
    Append append;
    /// Lists the chosen server's folder.
    std::function<void(const QString& folder)> openFolder;
    /// Opens page (a Page view).
    std::function<void(const View& page)> openPage;
};
