// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "engine/serverSession.h"
#include "format/serverIndex.h"

#include <QList>
#include <QString>

#include <functional>

class Catalog;
class View;
struct ScreenTexts;

/// The views over the chosen server's index: Find through every folder,
/// Updates and What's new, listed as results once the index is in the
/// cache (fetched once per server), unless the user moved on meanwhile.
class IndexViews {
public:
    /// What the window does for the index's views.
    struct Screen {
        /// Lists packages as the Results view results.
        std::function<void(const View& results, const QList<IndexedPackage>& packages)> showResults;
        /// Shows title as the path.
        std::function<void(const QString& title)> showTitle;
        /// Shows the path again, with no notice.
        std::function<void()> showPath;
    };

    /// Lists catalog's index, fetched by fetcher, over shown (the window's view).
    IndexViews(Catalog& catalog, ServerSession::FileFetcher fetcher, const View& shown,
               const ScreenTexts& texts, Screen screen);

    /// The packages the Results view results lists.
    QList<IndexedPackage> packages(const View& results) const;
    /// Find from the view shown: openField opens the find field over its
    /// list, the rows that stay first whatever is typed told; at the root
    /// of an indexed server, over the whole index's results first.
    void find(const std::function<void(int fixedRows)>& openField);
    /// Lists Updates from the view shown, when it offers them.
    void updates();
    /// Lists What's new from the view shown, when it offers it and anything is new.
    void news();

private:
    /// Loads the index; then is told false when the server has none (or it
    /// cannot be fetched or holds nothing), when the view shown is still the one it was.
    void load(const std::function<void(bool)>& then);

    Catalog& catalog;
    ServerSession::FileFetcher fetcher;
    const View& shown;
    const ScreenTexts& texts;
    Screen screen;
};
