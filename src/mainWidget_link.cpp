// SPDX-License-Identifier: GPL-2.0-or-later
// The data link switch: the menu's Link entry opens and closes the packet-data link.
#include "mainWidget.h"

#include "ZDataSessionManager.h"
#include "ZOptionsMenu.h"
#include "engine/globals.h"
#include "menuEntries.h"

// The item offers what choosing it will do.
QString mainWidget::linkItemText(bool up)
{
    return lang_gprs + QLatin1Char(' ') + (up ? lang_off : lang_on);
}

void mainWidget::slot_gprs()
{
    if (linkUp) {
        // Closing is not awaited: the link counts as down at once.
        linkManager->closeLink(linkId);
        linkUp = false;
        optionsMenu->changeItem(MainMenu::Link, linkItemText(false), nullptr);
        return;
    }
    notify(lang_try_connect, Notice::Working);
    QString profile;
    getProfileNamebySelect(profile);
    // The link is up only once connected() says so; a second opening before
    // that replaces the id.
    linkId = linkManager->openLink(profile);
    if (linkId < 0)
        notify(lang_connect_f, Notice::Failed);
}

void mainWidget::connected()
{
    linkUp = true;
    optionsMenu->changeItem(MainMenu::Link, linkItemText(true), nullptr);
    notify(lang_connected, Notice::Done);
}

void mainWidget::connect_f()
{
    notify(lang_connect_f, Notice::Failed);
}
