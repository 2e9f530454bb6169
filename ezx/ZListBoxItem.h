// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

#include <cstddef>

class ZListBox;

/// One row of a ZListBox, built from a layout string such as "%I%M" (an icon,
/// then the main text; the stand-in has that one layout). Sub-item 0 is the
/// icon, sub-item 1 the text. The list box owns an item once it is inserted.
/// An item belongs to the list box it is made for, which keeps its icon.
class ZListBoxItem {
public:
    ZListBoxItem(ZListBox* listBox, const QString& layout);

    // A listing makes an item a row and the list deletes each at once: the
    // last one's memory is kept for the next instead of going back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    void setPixmap(int subItem, const QPixmap& pixmap);
    QPixmap pixmap(int subItem) const;
    /// Sets sub-item's text (the stand-in keeps one text per item).
    void appendSubItem(int subItem, const QString& text, bool highlighted = false,
                       const QPixmap* pixmap = nullptr);
    /// The text exactly as appended.
    QString getSubItemText(int subItem, int index, bool withHighlight) const;

private:
    // The list takes the text and icon of an item it is given, then drops it.
    friend class ZListBox;

    // An index into the list box's table of distinct icons: a listing makes
    // an item a row, and a pixmap of its own each cost more than the row.
    ZListBox* list;
    quint32 icon = 0;
    QString text;
};
