// SPDX-License-Identifier: GPL-2.0-or-later
#include "dataLink.h"

#include "ZDataSessionManager.h"
#include "engine/globals.h"

DataLink::DataLink(Notify notice, QObject* parent)
    : QObject(parent), notify(std::move(notice)), manager(new ZDataSessionManager(nullptr, nullptr))
{
    manager->init(false);
    connect(manager, &ZDataSessionManager::connected, this, &DataLink::connected);
    connect(manager, &ZDataSessionManager::openFailed, this,
            [this] { notify(lang_connect_f, Notice::Failed); });
}

// The manager has no parent, as on the phone: the link owns it.
DataLink::~DataLink()
{
    delete manager;
}

QString DataLink::itemText() const
{
    return lang_gprs + QLatin1Char(' ') + (up ? lang_off : lang_on);
}

void DataLink::toggle()
{
    if (up) {
        // Closing is not awaited: the link counts as down at once.
        manager->closeLink(linkId);
        up = false;
        emit changed();
        return;
    }
    notify(lang_try_connect, Notice::Working);
    QString profile;
    getProfileNamebySelect(profile);
    // The link is up only once connected() says so; a second opening before
    // that replaces the id.
    linkId = manager->openLink(profile);
    if (linkId < 0)
        notify(lang_connect_f, Notice::Failed);
}

void DataLink::connected()
{
    up = true;
    emit changed();
    notify(lang_connected, Notice::Done);
}
