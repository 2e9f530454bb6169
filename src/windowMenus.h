// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's options menus and soft keys, connected to its slots.
#pragma once

#include <QString>

class DataLink;
class QObject;
class ZKbMainWidget;
class ZSoftKey;
class ZOptionsMenu;
struct ScreenTexts;

/// The main menu (entry ids of menuEntries.h), each entry connected to
/// receiver's slot of its job; the data link's follows link's text. Remove
/// is there only when removeOffered.
ZOptionsMenu* windowMainMenu(QObject* receiver, DataLink& link, const ScreenTexts& texts,
                             bool removeOffered);
/// The Downloads list's menu, offered by select on a row, its entries
/// connected to receiver's installAgain() and cancel().
ZOptionsMenu* windowDownloadMenu(QObject* receiver, const ScreenTexts& texts);
/// window's soft keys: Options with menu on the left and Quit on the right
/// (window's slot_rightKey()); where the left key opens no menu, entry's
/// Back (its leave()).
ZSoftKey* windowSoftKeys(ZKbMainWidget* window, ZOptionsMenu* menu, QObject* entry);
