// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZListBoxItem.h"

#include "ZListBox.h"

#include <new>
#include <utility>

// Items are made and deleted on the GUI thread alone.
static void* spareItem = nullptr;

void* ZListBoxItem::operator new(std::size_t size)
{
    if (size == sizeof(ZListBoxItem) && spareItem)
        return std::exchange(spareItem, nullptr);
    return ::operator new(size);
}

void ZListBoxItem::operator delete(void* block, std::size_t size)
{
    if (size == sizeof(ZListBoxItem) && !spareItem) {
        spareItem = block;
        return;
    }
    ::operator delete(block);
}

ZListBoxItem::ZListBoxItem(ZListBox* listBox, const QString&) : list(listBox) {}

// The stand-in keeps one icon per item, whatever the sub-item.
void ZListBoxItem::setPixmap(int, const QPixmap& pixmap)
{
    icon = list->iconIndexOf(pixmap);
}

QPixmap ZListBoxItem::pixmap(int) const
{
    return list->iconAt(icon);
}

void ZListBoxItem::appendSubItem(int, const QString& subText, bool, const QPixmap*)
{
    text = subText;
}

QString ZListBoxItem::getSubItemText(int, int, bool) const
{
    return text;
}
