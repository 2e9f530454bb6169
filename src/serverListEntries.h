// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "showNotice.h"

#include <functional>

class ServerEditor;
class ServerSession;
class View;
class ZListBox;
struct ScreenTexts;

/// The server list's main menu entries on its highlighted row: Forget key
/// (the signed mark goes with it), Edit server and Delete server; and Add
/// server. Each does nothing outside the server list or without a row.
class ServerListEntries {
public:
    /// How the entries give a notice.
    using Notify = std::function<void(const QString& text, Notice kind)>;
    /// How the entries show the view that follows.
    using ShowView = std::function<void(const View& next)>;

    /// The entries for the rows of list in shown (the window's view), the
    /// keys kept by session, the lines written by editor.
    ServerListEntries(const View& shown, ZListBox& list, ServerSession& session,
                      ServerEditor& editor, const ScreenTexts& texts, Notify notify,
                      ShowView showView);

    void forgetKey();
    void add();
    void edit();
    void remove();

private:
    /// Whether the server list is shown with a row highlighted.
    bool onRow() const;

    const View& shown;
    ZListBox& list;
    ServerSession& session;
    ServerEditor& editor;
    const ScreenTexts& texts;
    Notify notify;
    ShowView showView;
};
