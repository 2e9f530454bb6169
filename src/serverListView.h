// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "serverRows.h"
#include "showNotice.h"

#include <QString>

#include <functional>

class Catalog;
class HeldSteps;
class ServerSession;
class ServerVisit;
class View;
class ZListBox;

/// The server list: server.ini's servers listed as its rows (a notice when
/// there are none), the highlight on the server last chosen, and the server
/// of a row selected entered, its root listed in place of the list.
class ServerListView {
public:
    /// What the window does for the server list.
    struct Screen {
        /// The view becomes next.
        std::function<void(const View& next)> setView;
        /// Shows title as the path.
        std::function<void(const QString& title)> showTitle;
        std::function<void(const QString& text, Notice kind)> notify;
        /// Lists the chosen server's root.
        std::function<void()> openRoot;
        ServerRows::Append append;
    };

    /// Lists catalog's servers, marked as session saw them, on list over
    /// shown (the window's view), entering them by visit; the queue's steps
    /// held while the list is built.
    ServerListView(const Catalog& catalog, const ServerSession& session, ServerVisit& visit,
                   const View& shown, ZListBox& list, HeldSteps& held, Screen screen);

    /// Lists the servers as the server list.
    void show();
    /// Enters the server of the row text.
    void choose(const QString& text);

private:
    const Catalog& catalog;
    const ServerSession& session;
    ServerVisit& visit;
    const View& shown;
    ZListBox& list;
    HeldSteps& held;
    Screen screen;
    ServerRows rows;
};
