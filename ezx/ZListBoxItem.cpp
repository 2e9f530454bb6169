// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZListBoxItem.h"

ZListBoxItem::ZListBoxItem(ZListBox*, const QString&) {}

// The stand-in keeps one icon per item, whatever the sub-item.
void ZListBoxItem::setPixmap(int, const QPixmap& pixmap)
{
    icon = pixmap;
}

QPixmap ZListBoxItem::pixmap(int) const
{
    return icon;
}

void ZListBoxItem::appendSubItem(int, const QString& subText, bool, const QPixmap*)
{
    text = subText;
}

QString ZListBoxItem::getSubItemText(int, int, bool) const
{
    return text;
}
