// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's options menus, their entries connected to its slots.
#pragma once

#include <QString>

class DataLink;
class QObject;
class ZOptionsMenu;
struct ScreenTexts;

/// The main menu (entry ids of menuEntries.h), each entry connected to
/// receiver's slot of its job; the data link's follows link's text. Remove
/// is there only when removeOffered.
ZOptionsMenu* windowMainMenu(QObject* receiver, DataLink& link, const ScreenTexts& texts,
                             bool removeOffered);
/// The Downloads list's menu, offered by select on a row.
ZOptionsMenu* windowDownloadMenu(QObject* receiver, const ScreenTexts& texts);
