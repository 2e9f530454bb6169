// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverListEntries.h"

#include "ZListBox.h"
#include "ZListBoxItem.h"
#include "engine/serverSession.h"
#include "screenTexts.h"
#include "serverEditor.h"
#include "serverRows.h"
#include "view.h"

#include <QtDebug>

// Carries out the menu entries for the server list. Those that need a highlighted row ask onRow()
// first; adding and editing go through showView to another view, while deleting goes straight to
// the editor.
ServerListEntries::ServerListEntries(const View& view, ZListBox& listBox,
                                     ServerSession& serverSession, ServerEditor& serverEditor,
                                     const ScreenTexts& screenTexts, Notify notice, ShowView show)
    : shown(view), list(listBox), session(serverSession), editor(serverEditor), texts(screenTexts),
      notify(std::move(notice)), showView(std::move(show))
{
}

void ServerListEntries::forgetKey()
{
    if (!onRow())
        return;
    const QString text = list.item(list.currentItem())->getSubItemText(1, 0, false);
    const QString url = text + QLatin1Char('/');
    if (!session.forgetKey(url)) {
        qWarning("%s: cannot forget its key", qUtf8Printable(url));
        return;
    }
    list.setItemPixmap(list.currentItem(), ServerRows::icon(text, false));
    notify(texts.keyForgotten, Notice::Done);
}

void ServerListEntries::add()
{
    // No row is needed here, so an empty list does not prevent adding.
    showView(shown.next(View::Key::AddServer));
}

void ServerListEntries::edit()
{
    if (onRow())
        showView(shown.serverEntry(list.currentItem()));
}

void ServerListEntries::remove()
{
    if (onRow())
        editor.remove(list.currentItem());
}

bool ServerListEntries::onRow() const
{
    // The view is checked first, so a row highlighted in another view is not taken for a server.
    return shown.kind() == View::Kind::Servers && list.item(list.currentItem());
}
