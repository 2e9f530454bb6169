// SPDX-License-Identifier: GPL-2.0-or-later
#include "indexViews.h"

#include "engine/catalog.h"
#include "screenTexts.h"
#include "view.h"

#include <utility>

IndexViews::IndexViews(Catalog& packages, ServerSession::FileFetcher fetch, const View& view,
                       const ScreenTexts& screenTexts, Screen window)
    : catalog(packages), fetcher(std::move(fetch)), shown(view), texts(screenTexts),
      screen(std::move(window))
{
}

QList<IndexedPackage> IndexViews::packages(const View& results) const
{
    return results.found() == View::Found::Updates ? catalog.updates()
           : results.found() == View::Found::News  ? catalog.news()
                                                   : catalog.index();
}

void IndexViews::find(const std::function<void(int fixedRows)>& openField)
{
    // Results have no "..": they are filtered as they are.
    if (shown.kind() == View::Kind::Results) {
        openField(0);
        return;
    }
    // At the root of an indexed server, Find looks through every folder.
    const View found = shown.next(View::Key::Find);
    // A folder's ".." stays first, whatever is typed.
    const int fixedRows = shown.kind() == View::Kind::Folder ? 1 : 0;
    if (found.kind() != View::Kind::Results) {
        openField(fixedRows);
        return;
    }
    load([this, found, fixedRows, openField](bool indexed) {
        if (indexed)
            screen.showResults(found, catalog.index());
        openField(indexed ? 0 : fixedRows);
    });
}

void IndexViews::updates()
{
    const View updates = shown.next(View::Key::Updates);
    if (updates.kind() != View::Kind::Results)
        return;
    load([this, updates](bool indexed) {
        if (!indexed)
            return;
        screen.showResults(updates, catalog.updates());
        screen.showTitle(texts.updates);
    });
}

void IndexViews::news()
{
    const View news = shown.next(View::Key::News);
    if (news.kind() != View::Kind::Results || catalog.news().isEmpty())
        return;
    screen.showResults(news, catalog.news());
    screen.showTitle(texts.whatsNew);
}

void IndexViews::load(const std::function<void(bool)>& then)
{
    catalog.loadIndex(fetcher, [this, from = shown, then](Catalog::IndexLoad load) {
        // A server without an index is searched a folder at a time, without a notice.
        if (load == Catalog::IndexLoad::NotFetched)
            screen.showPath();
        if (shown == from)
            then(load == Catalog::IndexLoad::Loaded);
    });
}
