// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowMenus.h"

#include "ZKbMainWidget.h"
#include "ZOptionsMenu.h"
#include "ZSoftKey.h"
#include "dataLink.h"
#include "engine/globals.h"
#include "menuEntries.h"
#include "screenTexts.h"

// The toolkit takes the menu's place by reference: no place of its own.
static ZOptionsMenu* newMenu()
{
    QRect noRect(0, 0, -1, -1);
    return new ZOptionsMenu(noRect, nullptr, nullptr, 0, ZSkinService::clsZOptionsMenu);
}

ZOptionsMenu* windowMainMenu(QObject* receiver, DataLink& link, const ScreenTexts& texts,
                             bool removeOffered)
{
    ZOptionsMenu* menu = newMenu();
    menu->insertItem(lang_clear_cache, nullptr, nullptr, true, MainMenu::ClearCache, 0);
    menu->insertItem(link.itemText(), nullptr, nullptr, true, MainMenu::Link, 1);
    menu->insertSeparator(MainMenu::Separator, 2);
    menu->insertItem(lang_about, nullptr, nullptr, true, MainMenu::About, 3);
    menu->insertItem(lang_quit, nullptr, nullptr, true, MainMenu::Quit, 4);
    // Find goes with the browsing entries, above the separator.
    menu->insertItem(texts.find, nullptr, nullptr, true, MainMenu::Find, 2);
    menu->connectItem(MainMenu::ClearCache, receiver, SLOT(slot_clearCache()));
    menu->connectItem(MainMenu::Link, receiver, SLOT(slot_gprs()));
    QObject::connect(&link, &DataLink::changed, menu,
                     [menu, &link] { menu->changeItem(MainMenu::Link, link.itemText(), nullptr); });
    menu->connectItem(MainMenu::About, receiver, SLOT(slot_about()));
    menu->connectItem(MainMenu::Quit, receiver, SLOT(slot_quit()));
    menu->connectItem(MainMenu::Find, receiver, SLOT(slot_find()));
    menu->insertItem(texts.updates, nullptr, nullptr, true, MainMenu::Updates, 3);
    menu->setItemEnabled(MainMenu::Updates, false);
    menu->connectItem(MainMenu::Updates, receiver, SLOT(slot_updates()));
    // For the highlighted server, on the server list alone.
    menu->insertItem(texts.forgetKey, nullptr, nullptr, true, MainMenu::ForgetKey, 4);
    menu->connectItem(MainMenu::ForgetKey, receiver, SLOT(slot_forgetKey()));
    // The server list's edits follow Forget server key.
    menu->insertItem(texts.addServer, nullptr, nullptr, true, MainMenu::AddServer, 5);
    menu->insertItem(texts.editServer, nullptr, nullptr, true, MainMenu::EditServer, 6);
    menu->insertItem(texts.deleteServer, nullptr, nullptr, true, MainMenu::DeleteServer, 7);
    menu->connectItem(MainMenu::AddServer, receiver, SLOT(slot_addServer()));
    menu->connectItem(MainMenu::EditServer, receiver, SLOT(slot_editServer()));
    menu->connectItem(MainMenu::DeleteServer, receiver, SLOT(slot_deleteServer()));
    // In the Updates list alone.
    menu->insertItem(texts.updateAll, nullptr, nullptr, true, MainMenu::UpdateAll, 4);
    menu->setItemEnabled(MainMenu::UpdateAll, false);
    menu->connectItem(MainMenu::UpdateAll, receiver, SLOT(slot_updateAll()));
    menu->insertItem(texts.downloads, nullptr, nullptr, true, MainMenu::Downloads, 5);
    menu->connectItem(MainMenu::Downloads, receiver, SLOT(slot_downloads()));
    menu->insertItem(texts.installedList, nullptr, nullptr, true, MainMenu::InstalledList, 6);
    menu->connectItem(MainMenu::InstalledList, receiver, SLOT(slot_installed()));
    // On a server's folders alone.
    menu->insertItem(texts.refresh, nullptr, nullptr, true, MainMenu::Refresh, 3);
    menu->connectItem(MainMenu::Refresh, receiver, SLOT(slot_refresh()));
    menu->insertItem(texts.whatsNew, nullptr, nullptr, true, MainMenu::WhatsNew, 5);
    menu->connectItem(MainMenu::WhatsNew, receiver, SLOT(slot_whatsNew()));
    menu->insertItem(texts.favourites, nullptr, nullptr, true, MainMenu::Favourites, 9);
    menu->connectItem(MainMenu::Favourites, receiver, SLOT(slot_favourites()));
    menu->insertItem(texts.addFavourite, nullptr, nullptr, true, MainMenu::AddFavourite, 10);
    menu->insertItem(texts.removeFavourite, nullptr, nullptr, true, MainMenu::RemoveFavourite, 11);
    menu->connectItem(MainMenu::AddFavourite, receiver, SLOT(slot_addFavourite()));
    menu->connectItem(MainMenu::RemoveFavourite, receiver, SLOT(slot_removeFavourite()));
    // Right after Installed, above Favourites.
    if (removeOffered) {
        menu->insertItem(texts.remove, nullptr, nullptr, true, MainMenu::Remove, 9);
        menu->connectItem(MainMenu::Remove, receiver, SLOT(slot_remove()));
    }
    return menu;
}

ZOptionsMenu* windowDownloadMenu(QObject* receiver, const ScreenTexts& texts)
{
    // Offered by select on a row of the Downloads list that waits, runs or
    // was interrupted; Install again first, highlighted where it is offered.
    ZOptionsMenu* menu = newMenu();
    menu->insertItem(texts.installAgain, nullptr, nullptr, true, DownloadMenu::InstallAgain, 0);
    menu->insertItem(lang_cancel, nullptr, nullptr, true, DownloadMenu::Cancel, 1);
    menu->connectItem(DownloadMenu::InstallAgain, receiver, SLOT(installAgain()));
    menu->connectItem(DownloadMenu::Cancel, receiver, SLOT(cancel()));

    return menu;
}

ZSoftKey* windowSoftKeys(ZKbMainWidget* window, ZOptionsMenu* menu, QObject* entry)
{
    auto* softKey = new ZSoftKey(QString(), window, window);
    softKey->setText(ZSoftKey::LEFT, lang_options, ZSoftKey::PRIORITY_NORMAL);
    softKey->setText(ZSoftKey::RIGHT, lang_quit, ZSoftKey::PRIORITY_NORMAL);
    softKey->setOptMenu(ZSoftKey::LEFT, menu);
    softKey->setClickedSlot(ZSoftKey::RIGHT, window, SLOT(slot_rightKey()));
    softKey->setClickedSlot(ZSoftKey::LEFT, entry, SLOT(leave()));
    window->setSoftKey(softKey);
    return softKey;
}
