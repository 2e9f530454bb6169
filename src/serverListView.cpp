// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverListView.h"

#include "ZListBox.h"
#include "engine/globals.h"
#include "heldSteps.h"
#include "serverVisit.h"
#include "view.h"

ServerListView::ServerListView(const Catalog& files, const ServerSession& serverSession,
                               ServerVisit& serverVisit, const View& view, ZListBox& listBox,
                               HeldSteps& heldSteps, Screen listScreen)
    : catalog(files), session(serverSession), visit(serverVisit), shown(view), list(listBox),
      held(heldSteps), screen(std::move(listScreen))
{
}

void ServerListView::show()
{
    held.listBuilding();
    screen.setView(View::serversFrom(shown.browsed().folder()));
    list.clear();
    screen.showTitle(lang_choise_server);

    // Two servers on one host differ in their ends (the port, the path): the
    // middle of a long URL gives way.
    list.setTextElideMode(Qt::ElideMiddle);
    rows.show(catalog, session, screen.append);
    if (rows.isEmpty())
        screen.notify(lang_serv_empty, Notice::Lasting);
    // Back in the list, the highlight stays on the server last chosen.
    list.setCurrentItem(rows.row(server));
    held.listBuilt();
}

void ServerListView::choose(const QString& text)
{
    // The server list is not shown again: the folder replaces it at once.
    visit.enter(text + QLatin1Char('/'), screen.openRoot);
}
