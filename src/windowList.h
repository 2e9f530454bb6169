// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's list and the one way its rows are made.
#pragma once

#include <QString>

class QPixmap;
class QWidget;
class ZListBox;

/// The main window's list on window, as wide as the screen, its rows' text
/// 19 pixels high; noMatch shows where Find matches nothing.
ZListBox* newWindowList(QWidget* window, const QString& noMatch);
/// Appends a row of icon and text to list.
void appendListRow(ZListBox& list, const QPixmap& icon, const QString& text);
