// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's options menus, their entries connected to its slots.
#pragma once

#include <QString>

class QObject;
class ZOptionsMenu;
struct ScreenTexts;

/// The main menu (entry ids of menuEntries.h), each entry connected to
/// receiver's slot of its job; linkText is the data link entry's first text.
/// Remove is there only when removeOffered.
ZOptionsMenu* windowMainMenu(QObject* receiver, const ScreenTexts& texts, const QString& linkText,
                             bool removeOffered);
/// The Downloads list's menu, offered by select on a row.
ZOptionsMenu* windowDownloadMenu(QObject* receiver, const ScreenTexts& texts);
