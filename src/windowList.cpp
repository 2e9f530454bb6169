// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowList.h"

#include "ZListBox.h"
#include "ZListBoxItem.h"

#include <QPixmap>

ZListBox* newWindowList(QWidget* window, const QString& noMatch)
{
    auto* list = new ZListBox(window, 0, ZSkinService::clsZListBox);
    list->setNoMatchText(noMatch);
    list->setObjectName(QStringLiteral("listBox"));
    list->setFixedWidth(240);
    QFont font;
    font.setPixelSize(19);
    list->setItemFont(ZListBox::LIST_ITEM_TEXT, font, true);
    list->setItemFont(ZListBox::LIST_ITEM_TEXT, font, false);
    return list;
}

void appendListRow(ZListBox& list, const QPixmap& icon, const QString& text)
{
    auto* item = new ZListBoxItem(&list, QStringLiteral("%I%M"));
    item->setPixmap(0, icon);
    item->appendSubItem(1, text, false, nullptr);
    list.insertItem(item, -1, true);
}
